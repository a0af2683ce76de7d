// This file contains IUnknown, the reference-counting interface every graphics object derives from,
// and platform::Counted, the base that implements it and tells a device's live-object tally when an
// object is born and when it dies. It holds no GL state; a failure here cannot happen (counting only).
// Whoever keeps an object holds one reference and releases it; the last Release deletes the object.
#pragma once

#include "platform/core/win_types.h"

#include <memory>

struct IUnknown
{
    virtual ULONG AddRef() = 0;  // adds a reference; returns the new count
    virtual ULONG Release() = 0; // drops a reference; returns the new count, deletes the object at 0

protected:
    virtual ~IUnknown() = default;
};

namespace platform
{

// The tally of objects still alive that were made for one device. Objects share it with the
// device, so it outlives whichever of them goes last.
struct LiveObjectTally
{
    ULONG live = 0;
};

// Implements AddRef/Release for Interface. Pass the device's tally (platform::DeviceObjectTally in
// gl_device.h) to be counted as one of its objects, or none for objects that belong to no device.
template <class Interface> class Counted : public Interface
{
public:
    explicit Counted(std::shared_ptr<LiveObjectTally> tally = {}) : tally_(std::move(tally))
    {
        if (tally_)
            ++tally_->live;
    }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

    ULONG AddRef() override { return ++references_; }
    ULONG Release() override
    {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    ~Counted() override
    {
        if (tally_)
            --tally_->live;
    }

private:
    ULONG references_ = 1;
    std::shared_ptr<LiveObjectTally> tally_;
};

// Releases and clears a held reference; does nothing for none.
template <class T> void SafeRelease(T*& object)
{
    if (object)
    {
        object->Release();
        object = nullptr;
    }
}

} // namespace platform
