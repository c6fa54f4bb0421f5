// VST3 component states of any content through the plug-in binary itself, as
// a host restores a session: KELO.vst3 is loaded and each input goes to its
// IComponent::setState, so JUCE's wrapper reads the private-data trailer at
// the end before the processor sees the rest. Whatever it accepted or
// refused, the state the component then saves restores to itself.
//
// A bare host: nothing of the instrument or of JUCE is linked in, only the
// VST3 interface headers, so the wrapper is the one the build ships.

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
using namespace Steinberg;
using Bytes = std::vector<std::uint8_t>;

void require (bool condition, const char* what)
{
    if (condition)
        return;

    std::fprintf (stderr, "kelo fuzz: %s\n", what);
    std::abort();
}

// A host's memory stream: readable and writable, with a size, as the streams
// of the common hosts are.
class MemoryStream final : public IBStream, public ISizeableStream
{
public:
    MemoryStream() = default;
    MemoryStream (const std::uint8_t* data, std::size_t size) : bytes (data, data + size) {}

    [[nodiscard]] const Bytes& data() const noexcept { return bytes; }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, FUnknown_iid) || FUnknownPrivate::iidEqual (iid, IBStream_iid))
            *obj = static_cast<IBStream*> (this);
        else if (FUnknownPrivate::iidEqual (iid, ISizeableStream_iid))
            *obj = static_cast<ISizeableStream*> (this);
        else
        {
            *obj = nullptr;
            return kNoInterface;
        }

        addRef();
        return kResultOk;
    }

    // The stream lives on the host's stack; counting is all the plug-in needs.
    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override { return --references; }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto count = numBytes > 0 ? std::min<std::size_t> (static_cast<std::size_t> (numBytes), bytes.size() - position) : 0;
        if (count > 0)
            std::memcpy (buffer, bytes.data() + position, count);
        position += count;
        if (numBytesRead != nullptr)
            *numBytesRead = static_cast<int32> (count);
        return kResultOk;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return kInvalidArgument;

        const auto count = static_cast<std::size_t> (numBytes);
        if (position + count > bytes.size())
            bytes.resize (position + count);
        if (count > 0)
            std::memcpy (bytes.data() + position, buffer, count);
        position += count;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        const auto base = mode == kIBSeekSet ? 0 : (mode == kIBSeekCur ? static_cast<int64> (position) : static_cast<int64> (bytes.size()));
        const auto target = base + pos;
        if (target < 0 || target > static_cast<int64> (bytes.size()))
            return kInvalidArgument;

        position = static_cast<std::size_t> (target);
        if (result != nullptr)
            *result = target;
        return kResultTrue;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos == nullptr)
            return kInvalidArgument;
        *pos = static_cast<int64> (position);
        return kResultTrue;
    }

    tresult PLUGIN_API getStreamSize (int64& size) override
    {
        size = static_cast<int64> (bytes.size());
        return kResultOk;
    }

    tresult PLUGIN_API setStreamSize (int64 size) override
    {
        if (size < 0)
            return kInvalidArgument;
        bytes.resize (static_cast<std::size_t> (size));
        position = std::min (position, bytes.size());
        return kResultOk;
    }

private:
    Bytes bytes;
    std::size_t position = 0;
    std::atomic<uint32> references { 1 };
};

Vst::IComponent* component = nullptr;

// The last state the component saved that was shown to restore to itself.
Bytes* verified = nullptr;

Vst::IComponent* loadComponent()
{
    auto* module = dlopen (KELO_VST3_BINARY, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        std::fprintf (stderr, "kelo fuzz: %s\n", dlerror());
    require (module != nullptr, "cannot load KELO.vst3");

    // What a Linux host calls first, and never undoes here: the module stays
    // for the whole run.
    using ModuleEntry = bool (*) (void*);
    auto* entry = reinterpret_cast<ModuleEntry> (dlsym (module, "ModuleEntry"));
    require (entry != nullptr && entry (module), "KELO.vst3 refused ModuleEntry");

    using GetFactory = IPluginFactory* (PLUGIN_API*) ();
    auto* getFactory = reinterpret_cast<GetFactory> (dlsym (module, "GetPluginFactory"));
    require (getFactory != nullptr, "KELO.vst3 has no GetPluginFactory");
    auto* factory = getFactory();
    require (factory != nullptr, "KELO.vst3 gave no factory");

    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo info;
        if (factory->getClassInfo (i, &info) != kResultOk || std::strcmp (info.category, kVstAudioEffectClass) != 0)
            continue;

        void* object = nullptr;
        const auto status = factory->createInstance (reinterpret_cast<FIDString> (info.cid),
                                                     reinterpret_cast<FIDString> (Vst::IComponent_iid), &object);
        require (status == kResultOk && object != nullptr, "KELO.vst3 did not create its component");

        auto* created = static_cast<Vst::IComponent*> (object);
        require (created->initialize (nullptr) == kResultOk, "the component did not initialise");
        return created;
    }

    require (false, "KELO.vst3 offers no audio module");
    return nullptr;
}

Bytes savedState()
{
    MemoryStream out;
    require (component->getState (&out) == kResultOk, "the component did not save its state");
    return out.data();
}

void restore (const Bytes& state)
{
    MemoryStream in (state.data(), state.size());
    component->setState (&in);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    component = loadComponent();
    verified = new Bytes (savedState());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    MemoryStream in (data, size);
    const auto status = component->setState (&in);
    require (status == kResultTrue || status == kResultFalse, "setState answered neither true nor false");

    // A state seen before already restored to itself; only a new one is
    // saved and restored again.
    const auto first = savedState();
    if (first == *verified)
        return 0;

    restore (first);
    require (savedState() == first, "a saved component state did not restore to itself");
    *verified = first;
    return 0;
}
