// This file contains the one-step turn of the ring: it starts the half-second spin, makes the
// neighbouring object current in the chain table and in the book together, stores the index as the
// book's slot and updates the statics. A request with fewer than two models on the ring, or while a
// spin runs, changes nothing at all.
#pragma once

enum class ChainDirection
{
    Next,     // the right neighbour comes to the front
    Previous, // the left neighbour comes to the front
};

// Turns the ring by one object in `direction`.
void TurnChain(ChainDirection direction);
