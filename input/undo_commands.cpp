// This file contains the plays of the history's records on the book. A record names cells by their
// content refs, which outlive every change, so each step first brings its own cell to the front and
// the turns made since the command do not matter. The orientations of the cells taken out and put
// back follow them only once the change is in the file.
#include "input/undo_commands.h"

#include "input/book_messages.h"
#include "input/command_ids.h"
#include "input/file_commands.h"
#include "input/undo_history.h"
#include "scene/chain_loading.h"
#include "scene/chain_state.h"

#include "book/book_grid.h"
#include "book/carousel.h"

#include <optional>
#include <utility>
#include <variant>

namespace
{

template <class... Plays> struct Overloaded : Plays...
{
    using Plays::operator()...;
};
template <class... Plays> Overloaded(Plays...) -> Overloaded<Plays...>;

enum class Direction
{
    Back,    // undo
    Forward, // redo
};

std::optional<ArcBall> OrientationOf(int ref)
{
    const auto found = g_ObjectArcBalls.find(ref);
    return found != g_ObjectArcBalls.end() ? std::optional<ArcBall>(found->second) : std::nullopt;
}

bool TakeOut(int ref, std::optional<ArcBall>& orientation)
{
    const int count = g_pCarousel->GetCount();
    if (!g_pCarousel->GoTo(ref))
        return false;
    orientation = OrientationOf(ref);
    g_pCarousel->DeleteCurrent();
    return g_pCarousel->GetCount() == count - 1;
}

bool Exchange(int command, int front)
{
    if (!g_pCarousel->GoTo(front))
        return false;
    switch (command)
    {
    case IDM_EXCHANGE_PREVIOUS_CHAIN:
        g_pCarousel->ExchangeDown();
        return true;
    case IDM_EXCHANGE_NEXT_CHAIN:
        g_pCarousel->ExchangeUp();
        return true;
    case IDM_EXCHANGE_PREVIOUS_OBJECT:
        g_pCarousel->ExchangeRight();
        return true;
    case IDM_EXCHANGE_NEXT_OBJECT:
        g_pCarousel->ExchangeLeft();
        return true;
    default:
        return false;
    }
}

// Plays one step on the book inside the open change; false when its cells are not where the record
// says (the change is then cancelled).
bool PlayStep(UndoStep& step, Direction direction)
{
    const bool back = direction == Direction::Back;
    return std::visit(
        Overloaded{
            [&](AddedCell& cell)
            {
                return back ? TakeOut(cell.content.ref, cell.orientation)
                            : g_pCarousel->PutBack(cell.content, cell.place);
            },
            [&](DeletedCell& cell)
            {
                return back ? g_pCarousel->PutBack(cell.content, cell.place)
                            : TakeOut(cell.content.ref, cell.orientation);
            },
            [&](ExchangedCells& cells)
            { return Exchange(cells.command, back ? cells.frontAfter : cells.frontBefore); },
            [&](RelocatedFiles& files) {
                return g_pCarousel->RelocateContent(files.refs, back ? files.pathsBefore : files.pathsAfter)
                    .has_value();
            }},
        step);
}

// The scene's side of a step that is in the file: a cell taken out loses its orientation as a
// deleted one does, and one put back has its own again.
void FollowStep(const UndoStep& step, Direction direction)
{
    const bool back = direction == Direction::Back;
    const auto follow =
        [](const BookContent& content, const std::optional<ArcBall>& orientation, bool putBack)
    {
        if (!putBack)
            ForgetObject(content.ref);
        else if (orientation)
            g_ObjectArcBalls[content.ref] = *orientation;
    };
    std::visit(Overloaded{[&](const AddedCell& cell) { follow(cell.content, cell.orientation, !back); },
                          [&](const DeletedCell& cell) { follow(cell.content, cell.orientation, back); },
                          [](const ExchangedCells&) {}, [](const RelocatedFiles&) {}},
               step);
}

// Plays `record` as one change of the book; false, told, with the book as its file holds it, when
// it could not be made or written.
bool PlayRecord(UndoRecord& record, Direction direction)
{
    if (RefuseChangeOfReadOnlyBook() || !g_pCarousel || !g_pCarousel->m_pBook)
        return false;
    Book* book = g_pCarousel->m_pBook;
    const int slotBefore = BookGetSlot(book);
    g_pCarousel->m_failure = {};
    if (!g_pCarousel->BeginChange())
    {
        TellBookChangeNotWritten(g_pCarousel->m_strPath, g_pCarousel->m_failure.reason);
        return false;
    }
    const bool back = direction == Direction::Back;
    bool played = true;
    if (back)
    {
        for (auto step = record.steps.rbegin(); played && step != record.steps.rend(); ++step)
            played = PlayStep(*step, direction);
    }
    else
    {
        for (auto step = record.steps.begin(); played && step != record.steps.end(); ++step)
            played = PlayStep(*step, direction);
    }
    played = played && g_pCarousel->GoTo(back ? record.frontBefore : record.frontAfter);
    if (!played)
    {
        if (!g_pCarousel->m_failure)
            g_pCarousel->m_failure = {platform::FailureKind::Damaged,
                                      "the objects it changed are no longer where it left them"};
        g_pCarousel->CancelChange();
    }
    BookSetSlot(book, back ? record.slotBefore : record.slotAfter);
    if (!played || !g_pCarousel->EndChange())
    {
        BookSetSlot(book, slotBefore);
        TellBookChangeNotWritten(g_pCarousel->m_strPath, g_pCarousel->m_failure.reason);
        ReloadChain();
        return false;
    }
    for (const UndoStep& step : record.steps)
        FollowStep(step, direction);
    g_pCarousel->ReadContent();
    ReloadChain();
    return true;
}

std::u16string MenuText(const char16_t* verb, const UndoRecord* record, const char16_t* keys)
{
    return std::u16string(verb) + (record != nullptr ? u" " + record->name : u"") + u"\t" + keys;
}

} // namespace

void UndoCommand()
{
    const UndoRecord* latest = LatestDone();
    if (latest == nullptr)
        return;
    // The history keeps its record until the change is in the file; the play works on a copy.
    UndoRecord played = *latest;
    if (PlayRecord(played, Direction::Back))
        MarkUndone(std::move(played));
}

void RedoCommand()
{
    const UndoRecord* latest = LatestUndone();
    if (latest == nullptr)
        return;
    UndoRecord played = *latest;
    if (PlayRecord(played, Direction::Forward))
        MarkRedone(std::move(played));
}

std::u16string UndoMenuText()
{
    return MenuText(u"&Undo", LatestDone(), u"Ctrl+Z");
}

std::u16string RedoMenuText()
{
    return MenuText(u"&Redo", LatestUndone(), u"Ctrl+Shift+Z");
}
