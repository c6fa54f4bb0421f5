// Writes the seed corpora of the fuzz targets into the folder given
// (normally fuzz/corpus): host state blocks and sound files made by the
// processor itself, whole, legacy and cut short, host sessions encoded the
// way fuzz_process_block decodes them, and MIDI files written by JUCE. Run it
// again when the patch tree or that decoder changes.

#include "FuzzSupport.h"

#include "processor/state/PatchState.h"

#include <cstdint>
#include <iostream>
#include <limits>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

void write (const juce::File& folder, const juce::String& name, const void* data, std::size_t size)
{
    const auto file = folder.getChildFile (name);
    kelofuzz::require (folder.createDirectory().wasOk(), "cannot write a seed");

    // replaceWithData deletes the file when it is given no bytes.
    const auto written = size > 0 ? file.replaceWithData (data, size) : file.deleteFile() && file.create().wasOk();
    kelofuzz::require (written, "cannot write a seed");
}

void write (const juce::File& folder, const juce::String& name, const juce::String& text)
{
    write (folder, name, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::ValueTree withoutEngine (juce::ValueTree tree)
{
    tree.removeChild (tree.getChildWithProperty ("id", "engine"), nullptr);
    return tree;
}

juce::String xmlText (const juce::ValueTree& tree)
{
    return tree.createXml()->toString();
}

void writePatchSeeds (TessaronProcessor& processor, const juce::File& stateFolder, const juce::File& fileFolder)
{
    for (const auto sound : { 0, 37, 96, 131, 159 })
    {
        processor.loadFactoryPreset (sound, false);
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        write (stateFolder, "sound-" + juce::String (sound), block.getData(), block.getSize());
        write (fileFolder, "sound-" + juce::String (sound) + ".tessaron", xmlText (processor.capturePatch()));
    }

    // A patch from before the current engine: no "engine" and no sequence.
    auto legacy = withoutEngine (processor.capturePatch());
    legacy.removeChild (legacy.getChildWithName (kelo::patch::sequenceType), nullptr);
    juce::MemoryBlock legacyBlock;
    juce::AudioProcessor::copyXmlToBinary (*legacy.createXml(), legacyBlock);
    write (stateFolder, "legacy", legacyBlock.getData(), legacyBlock.getSize());
    write (fileFolder, "legacy.tessaron", xmlText (legacy));
    write (fileFolder, "legacy-sequence.tessaron", xmlText (withoutEngine (processor.capturePatch())));

    // Cut short inside the parameters and inside the sequence.
    juce::MemoryBlock whole;
    processor.getStateInformation (whole);
    write (stateFolder, "truncated-header", whole.getData(), 6);
    write (stateFolder, "truncated-params", whole.getData(), whole.getSize() / 5);
    write (stateFolder, "truncated-sequence", whole.getData(), whole.getSize() * 4 / 5);
    write (stateFolder, "empty", nullptr, 0);

    const auto text = xmlText (processor.capturePatch());
    write (fileFolder, "truncated-params.tessaron", text.substring (0, text.length() / 5));
    write (fileFolder, "truncated-sequence.tessaron", text.substring (0, text.length() * 4 / 5));
    write (fileFolder, "empty-root.tessaron", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TESSARON_V1/>\n");
    write (fileFolder, "odd-values.tessaron",
           "<TESSARON_V1><PARAM id=\"engine\" value=\"1e39\"/><PARAM id=\"seed\" value=\"3.7\"/>"
           "<PARAM id=\"x\" value=\"-2\"/><KELO_SEQUENCE selected=\"9\" root=\"-2147483648\" hostRun=\"true\">"
           "<PATTERN length=\"0\" swing=\"99999999999\"><STEP pitch=\"40\" gate=\"nan\" rest=\"2\"/></PATTERN>"
           "<STEP/></KELO_SEQUENCE></TESSARON_V1>");
}

// Lays out bytes so that FuzzedDataProvider hands back the values given:
// numbers are taken from the end of the input, most significant byte first,
// and byte runs from its front.
class SessionWriter
{
public:
    void inRange (std::int64_t value, std::int64_t min, std::int64_t max)
    {
        const auto offset = static_cast<std::uint64_t> (value - min);
        const auto range = static_cast<std::uint64_t> (max - min);

        int numBytes = 0;
        while (numBytes < 8 && (range >> (8 * numBytes)) > 0)
            ++numBytes;

        for (int k = numBytes - 1; k >= 0; --k)
            tail.push_back (static_cast<std::uint8_t> (offset >> (8 * k)));
    }

    void flag (bool value) { tail.push_back (value ? 1 : 0); }
    void probability (float value) { inRange (static_cast<std::int64_t> (value * 4294967295.0), 0, 4294967295); }
    void front (const Bytes& bytes) { head.insert (head.end(), bytes.begin(), bytes.end()); }

    [[nodiscard]] Bytes data() const
    {
        auto out = head;
        out.insert (out.end(), tail.rbegin(), tail.rend());
        return out;
    }

private:
    Bytes head;
    Bytes tail;
};

// The operations of fuzz_process_block, in its encoding.
class Session
{
public:
    Session (TessaronProcessor& p, int numChannels, int rateChoice) : processor (p)
    {
        out.inRange (numChannels, 0, 4);
        sampleRate (rateChoice);
    }

    void midi (int position, const Bytes& message)
    {
        out.inRange (0, 0, 7);
        if (position >= 0 && position <= 4096)
        {
            out.inRange (1, 0, 7);
            out.inRange (position, 0, 4096);
        }
        else
        {
            out.inRange (0, 0, 7);
            out.inRange (position, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        }

        const auto shortMessage = message.size() <= 3;
        out.flag (shortMessage);
        out.inRange (static_cast<std::int64_t> (message.size()), 1, shortMessage ? 3 : 24);
        out.front (message);
    }

    void parameter (const juce::String& id, float value)
    {
        const auto& parameters = processor.getParameters();
        for (int i = 0; i < parameters.size(); ++i)
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
            if (ranged == nullptr || ranged->getParameterID() != id)
                continue;

            out.inRange (2, 0, 7);
            out.inRange (i, 0, parameters.size() - 1);
            out.flag (true);
            out.probability (ranged->convertTo0to1 (value));
            return;
        }

        kelofuzz::require (false, "no such parameter");
    }

    // Kinds as fuzz_process_block numbers them: 0 panic, 1 preview, 2 acid
    // run, 3 loop latch, 4 sequence reset, 5 wheels reset, 6 snap.
    void request (int kind, bool value = true)
    {
        out.inRange (3, 0, 7);
        out.inRange (kind, 0, 10);
        if (kind >= 1 && kind <= 3)
            out.flag (value);
    }

    void pitchWheel (float value)
    {
        out.inRange (3, 0, 7);
        out.inRange (7, 0, 10);
        out.probability ((value + 1.0f) * 0.5f);
    }

    void keyboard (int channel, int note, float velocity)
    {
        out.inRange (3, 0, 7);
        out.inRange (9, 0, 10);
        out.inRange (channel, 1, 16);
        out.inRange (note, 0, 127);
        out.probability (velocity);
    }

    // Values as fuzz_process_block lists them, -1 for none: 0 zero, 2 one,
    // 4 30, 5 120, 6 145, 7 300, 9 1e300, 13 NaN, 14 inf.
    void transport (int bpmChoice, int ppqChoice, bool playing)
    {
        out.inRange (4, 0, 7);
        out.inRange (2, 0, 2);
        for (const auto choice : { bpmChoice, ppqChoice })
        {
            out.flag (choice >= 0);
            if (choice >= 0)
            {
                out.flag (false);
                out.inRange (choice, 0, 15);
            }
        }
        out.flag (playing);
    }

    void noPlayHead()
    {
        out.inRange (4, 0, 7);
        out.inRange (0, 0, 2);
    }

    void program (int index)
    {
        out.inRange (5, 0, 7);
        out.inRange (index, 0, TessaronProcessor::numFactorySounds - 1);
    }

    void prepare (int rateChoice)
    {
        out.inRange (6, 0, 7);
        sampleRate (rateChoice);
    }

    void block (int numSamples)
    {
        out.inRange (7, 0, 7);
        out.inRange (numSamples, 0, 4096);
    }

    [[nodiscard]] Bytes data() const { return out.data(); }

private:
    // Choices as fuzz_process_block lists them: 0 44100, 1 48000, 2 96000,
    // 3 192000, 4 8000, 5 22050, 6 384000, 7 1, 8 0, 9 -48000, 10 NaN, 11 inf.
    void sampleRate (int choice)
    {
        out.flag (false);
        out.inRange (choice, 0, 11);
    }

    TessaronProcessor& processor;
    SessionWriter out;
};

Bytes noteOn (int channel, int note, int velocity)
{
    return { static_cast<std::uint8_t> (0x90 + channel - 1), static_cast<std::uint8_t> (note), static_cast<std::uint8_t> (velocity) };
}

Bytes noteOff (int channel, int note) { return { static_cast<std::uint8_t> (0x80 + channel - 1), static_cast<std::uint8_t> (note), 64 }; }

Bytes controller (int channel, int number, int value)
{
    return { static_cast<std::uint8_t> (0xb0 + channel - 1), static_cast<std::uint8_t> (number), static_cast<std::uint8_t> (value) };
}

void writeSessionSeeds (TessaronProcessor& processor, const juce::File& folder)
{
    const auto save = [&folder] (const char* name, const Session& session)
    {
        const auto bytes = session.data();
        write (folder, name, bytes.data(), bytes.size());
    };

    {
        Session s (processor, 2, 1);
        for (const auto note : { 60, 64, 67 })
            s.midi (note - 60, noteOn (1, note, 100));
        s.block (4096);
        for (const auto note : { 60, 64, 67 })
            s.midi (note, noteOff (1, note));
        s.block (4096);
        s.block (4096);
        save ("chord", s);
    }
    {
        Session s (processor, 1, 0);
        s.midi (0, controller (2, 64, 127));
        s.midi (5, noteOn (2, 48, 90));
        s.midi (7, { 0xe1, 0x00, 0x70 });
        s.midi (9, controller (2, 1, 100));
        s.block (333);
        s.midi (1, noteOff (2, 48));
        s.block (1);
        s.block (0);
        s.midi (100, controller (2, 64, 0));
        s.midi (200, controller (2, 121, 0));
        s.block (1000);
        save ("pedal-and-wheels", s);
    }
    {
        Session s (processor, 2, 1);
        s.transport (5, 0, true);
        s.request (2, true);
        s.block (4096);
        s.midi (1000, noteOn (1, 43, 100));
        s.block (4096);
        s.parameter ("sync", 0.0f);
        s.block (4096);
        save ("acid-run", s);
    }
    {
        Session s (processor, 2, 1);
        s.parameter ("pattern", 5.0f);
        s.request (3, true);
        s.midi (0, noteOn (1, 57, 110));
        s.midi (2000, noteOff (1, 57));
        s.block (4096);
        s.block (4096);
        save ("latched-loop", s);
    }
    {
        Session s (processor, 2, 0);
        s.parameter ("engine", 0.0f);
        s.midi (0, noteOn (1, 40, 127));
        s.midi (0, noteOn (1, 52, 127));
        s.block (2048);
        s.midi (10, { 0xe0, 0x7f, 0x7f });
        s.block (2048);
        s.request (1, true);
        s.block (512);
        save ("legacy-engine", s);
    }
    {
        Session s (processor, 2, 1);
        s.transport (5, 0, true);
        s.parameter ("pattern", 12.0f);
        for (int note = 36; note < 52; ++note)
            s.midi (note * 10, noteOn (1 + note % 16, note, 80));
        s.block (1024);
        s.midi (700, controller (1, 123, 0));
        s.block (1024);
        s.program (44);
        s.block (1024);
        save ("all-notes-off-playing", s);
    }
    {
        Session s (processor, 2, 2);
        s.request (1, true);
        s.block (4096);
        s.pitchWheel (-1.0f);
        s.keyboard (1, 72, 0.7f);
        s.block (2048);
        s.request (0);
        s.block (2048);
        save ("preview-and-panic", s);
    }
    {
        Session s (processor, 4, 8);
        s.midi (-5, noteOn (1, 60, 100));
        s.midi (1 << 30, noteOn (1, 62, 100));
        s.midi (3, { 0xf0, 0x7e, 0x7f, 0x09, 0x01, 0xf7 });
        s.midi (4, { 0xff, 0x2f, 0x00 });
        s.block (1);
        s.prepare (10);
        s.transport (13, 14, true);
        s.block (777);
        s.noPlayHead();
        s.prepare (6);
        s.midi (0, noteOn (1, 127, 1));
        s.block (4096);
        save ("odd-host", s);
    }
}
juce::MemoryBlock midiBytes (const juce::MidiFile& midi)
{
    juce::MemoryOutputStream out;
    kelofuzz::require (midi.writeTo (out), "cannot write a MIDI seed");
    return out.getMemoryBlock();
}

void writeMidiSeeds (const juce::File& folder)
{
    juce::MidiMessageSequence tempo;
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (250000), 960.0);

    juce::MidiMessageSequence notes;
    for (int i = 0; i < 8; ++i)
    {
        notes.addEvent (juce::MidiMessage::noteOn (1 + i % 2, 48 + 3 * i, 0.8f), 240.0 * i);
        notes.addEvent (juce::MidiMessage::noteOff (1 + i % 2, 48 + 3 * i), 240.0 * i + 200.0);
    }
    notes.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 100.0);
    notes.addEvent (juce::MidiMessage::pitchWheel (1, 12000), 300.0);
    notes.addEvent (juce::MidiMessage::controllerEvent (1, 1, 90), 400.0);
    notes.addEvent (juce::MidiMessage::allNotesOff (1), 1900.0);
    notes.addEvent (juce::MidiMessage::createSysExMessage ("\x7e\x7f\x09\x01", 4), 10.0);
    notes.updateMatchedPairs();

    juce::MidiFile phrase;
    phrase.setTicksPerQuarterNote (480);
    phrase.addTrack (tempo);
    phrase.addTrack (notes);
    const auto bytes = midiBytes (phrase);
    write (folder, "two-tracks.mid", bytes.getData(), bytes.getSize());

    // JUCE cannot write SMPTE timing (it shifts a negative number), so the
    // header's division becomes 25 frames of 40 ticks by hand.
    auto smpte = bytes;
    smpte[12] = static_cast<char> (0xe7);
    smpte[13] = 40;
    write (folder, "smpte.mid", smpte.getData(), smpte.getSize());
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: kelo-fuzz-seeds CORPUS_FOLDER\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto corpus = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));

    TessaronProcessor processor;
    writeSessionSeeds (processor, corpus.getChildFile ("fuzz_process_block"));
    writePatchSeeds (processor, corpus.getChildFile ("fuzz_state"), corpus.getChildFile ("fuzz_patch_file"));
    writeMidiSeeds (corpus.getChildFile ("fuzz_midi_file"));
    return 0;
}
