// The renderer, measured offline: what each sound plays and when, on the renderer's own sample clock.

#include "sound/SoundTable.h"
#include "sound/ToneRenderer.h"
#include "sound/Voice.h"
#include "sound/WavFile.h"
#include "tests/sound/SignalAnalysis.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
constexpr int kRate = ToneRenderer::kDefaultSampleRate;
// Start and end are both 1 with no duration, so the gain never moves. Sounds rendered with it
// serve as the reference that gainAt divides by.
constexpr FadePlan kFullVolume {1.0, 1.0, 0.0};

// Rounds to the nearest sample. Truncating would lose one whenever the floating-point product
// lands just below a whole number.
std::int64_t samplesOf(double seconds)
{
    return std::llround(seconds * kRate);
}

// Goes on from where the renderer's clock stands, so successive calls return adjoining pieces of
// one stream.
std::vector<float> render(ToneRenderer& renderer, double seconds)
{
    std::vector<float> out(static_cast<std::size_t>(samplesOf(seconds)));
    renderer.render(out.data(), static_cast<int>(out.size()));
    return out;
}

// A view into `samples`, which must outlive it. The end is clamped to what was rendered, but the
// start is not: it must not lie beyond the end, or the unsigned length would wrap around.
std::span<const float> slice(const std::vector<float>& samples, double fromSeconds, double toSeconds)
{
    const auto from = static_cast<std::size_t>(samplesOf(fromSeconds));
    const auto to = std::min(samples.size(), static_cast<std::size_t>(samplesOf(toSeconds)));
    return std::span<const float>(samples).subspan(from, to - from);
}

// The master gain at about `seconds`: the ratio of the output to the same sound at constant gain 1.
double gainAt(const std::vector<float>& out, const std::vector<float>& reference, double seconds)
{
    // Skips ahead past samples near a zero crossing, where the quotient would be mostly rounding
    // error. The gain may thus be taken slightly later than asked. `out` must be at least as long
    // as `reference`.
    for (auto i = static_cast<std::size_t>(samplesOf(seconds)); i < reference.size(); ++i) {
        if (std::abs(reference[i]) > 0.05f)
            return static_cast<double>(out[i]) / static_cast<double>(reference[i]);
    }
    // No loud enough sample was left. As real gains are not negative, the callers' comparisons
    // fail on this value.
    return -1;
}

// Uses a fresh renderer, so the sound starts at sample 0. Two calls with the same id and seed
// differ just in their gain and can be compared sample by sample.
std::vector<float> renderSound(const char* id, const FadePlan& fade, double seconds, std::uint64_t seed = 1)
{
    ToneRenderer renderer(kRate, seed);
    renderer.playAlarm(findSound(id), fade);
    return render(renderer, seconds);
}
} // namespace

class TstToneRenderer : public QObject
{
    Q_OBJECT
private slots:
    void alarmNotes_data();
    void alarmNotes();
    void randomPatternsStayInTheList_data();
    void randomPatternsStayInTheList();
    void waveforms_data();
    void waveforms();
    void squareAndSawtoothAreBandLimited_data();
    void squareAndSawtoothAreBandLimited();
    void envelopePeak_data();
    void envelopePeak();
    void fade_data();
    void fade();
    void fadeStepIsSmoothedOverAFewSamples();
    void preview_data();
    void preview();
    void previewReplacedByPreviewEndsAtOnce();
    void previewReplacedByAlarmLeavesTheAlarmSounding();
    void stopSilencesAtOnce_data();
    void stopSilencesAtOnce();
    void longRingingStaysOnTheGridAndHoldsNoEndedNotes();
    void wavFileHoldsTheSamples();
};

void TstToneRenderer::alarmNotes_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("tempoMs");
    QTest::addColumn<int>("noteMs");
    QTest::addColumn<QList<double>>("frequencies"); // one per note step, 0 for a rest

    // The lists run past the end of the pattern to show how it repeats: after four notes, 262
    // comes again. In these rows a note sounds for 80 % of its step, here 400 of 500 ms.
    QTest::newRow("gentle-rise") << u"gentle-rise"_s << 500 << 400 << QList<double> {262, 330, 392, 523, 262};
    // The list is played forwards and then backwards, and the note at each turn sounds twice: 165
    // at steps 3 and 4, 110 at steps 7 and 8.
    QTest::newRow("ocean-waves goes up and down")
        << u"ocean-waves"_s << 800 << 640 << QList<double> {110, 196, 130, 165, 165, 130, 196, 110, 110};
    QTest::newRow("soft-piano") << u"soft-piano"_s << 400 << 320
                                << QList<double> {262, 294, 330, 349, 392, 440, 494, 523, 262};
    QTest::newRow("zen-bells") << u"zen-bells"_s << 1200 << 960 << QList<double> {440, 554, 659, 440};
    // The pattern has five entries and both begins and ends with a beep, so steps 4 and 5 are
    // beeps with no rest step between them.
    QTest::newRow("digital-beep rests, two beeps at the wrap")
        << u"digital-beep"_s << 200 << 160 << QList<double> {880, 0, 880, 0, 880, 880, 0, 880};
    QTest::newRow("classic-alarm alternates")
        << u"classic-alarm"_s << 150 << 120 << QList<double> {660, 880, 660, 880, 660};
    QTest::newRow("rooster") << u"rooster"_s << 100 << 80
                             << QList<double> {220, 330, 440, 550, 660, 880, 660, 440, 220};
    QTest::newRow("harp") << u"harp"_s << 120 << 96
                          << QList<double> {262, 294, 330, 349, 392, 440, 494, 523, 587, 659, 262};
}

void TstToneRenderer::alarmNotes()
{
    QFETCH(QString, id);
    QFETCH(int, tempoMs);
    QFETCH(int, noteMs);
    QFETCH(QList<double>, frequencies);

    const double period = tempoMs / 1000.0;
    // Renders whole steps, one for each expected entry, so the last slice is as long as the
    // others.
    const auto out = renderSound(qPrintable(id), kFullVolume, period * frequencies.size());
    const auto candidates = allTableFrequencies();
    for (qsizetype k = 0; k < frequencies.size(); ++k) {
        const auto step = slice(out, period * k, period * (k + 1));
        const SoundingPart part = soundingPart(step);
        if (frequencies[k] == 0) {
            QVERIFY2(part.empty(), qPrintable(u"step %1 should be a rest"_s.arg(k)));
            continue;
        }
        // One sample of slack, because a sine starting at phase 0 has a first sample of 0, which
        // counts as silence.
        QVERIFY2(part.begin <= 1, qPrintable(u"step %1 starts %2 samples late"_s.arg(k).arg(part.begin)));
        // Positions are relative to the step. A note of 400 ms must end at sample 19,200, give or
        // take one, and leave the rest of the step silent.
        QVERIFY2(std::abs(part.end - samplesOf(noteMs / 1000.0)) <= 1,
            qPrintable(u"step %1 sounds for %2 samples"_s.arg(k).arg(part.end)));
        QCOMPARE(dominantFrequency(step, candidates, kRate), frequencies[k]);
    }
}

void TstToneRenderer::randomPatternsStayInTheList_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QList<double>>("list");
    QTest::newRow("morning-birds") << u"morning-birds"_s << QList<double> {1047, 1175, 1319, 1397};
    QTest::newRow("wind-chimes") << u"wind-chimes"_s << QList<double> {523, 659, 784, 880, 1047};
}

void TstToneRenderer::randomPatternsStayInTheList()
{
    QFETCH(QString, id);
    QFETCH(QList<double>, list);

    const SoundDefinition& sound = findSound(qPrintable(id));
    const double period = sound.tempoMs / 1000.0;
    // Enough notes for each entry of the short lists to turn up. As the seeds are fixed, the
    // outcome does not vary from run to run.
    constexpr int kNotes = 200;
    const auto candidates = allTableFrequencies();
    // Plays the sound from its start with the given seed and names the strongest table frequency
    // in each step, so two draws can be compared as lists.
    const auto notesOf = [&](std::uint64_t seed) {
        const auto out = renderSound(qPrintable(id), kFullVolume, period * kNotes, seed);
        QList<double> notes;
        for (int k = 0; k < kNotes; ++k)
            notes.append(dominantFrequency(slice(out, period * k, period * (k + 1)), candidates, kRate));
        return notes;
    };
    const QList<double> notes = notesOf(7);
    const std::set<double> played(notes.begin(), notes.end());
    // As sets, order and repeats drop out: a missing list entry fails here just as a foreign
    // frequency does.
    QCOMPARE(played, std::set<double>(list.begin(), list.end())); // every entry, nothing else
    QCOMPARE(notesOf(7), notes); // the seed fixes the draw
    QVERIFY(notesOf(8) != notes);
}

void TstToneRenderer::waveforms_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<double>("fundamental");
    QTest::addColumn<double>("second"); // amplitude of the 2nd and 3rd harmonic relative to the fundamental
    QTest::addColumn<double>("third");
    QTest::newRow("sine") << u"gentle-rise"_s << 262.0 << 0.0 << 0.0;
    // In a square wave the even harmonics are absent and the odd ones fall off as 1/n; a sawtooth
    // has them all at 1/n, hence 1/2 and 1/3 in the next row.
    QTest::newRow("square") << u"classic-alarm"_s << 660.0 << 0.0 << 1.0 / 3;
    QTest::newRow("sawtooth") << u"rooster"_s << 220.0 << 0.5 << 1.0 / 3;
}

void TstToneRenderer::waveforms()
{
    QFETCH(QString, id);
    QFETCH(double, fundamental);
    QFETCH(double, second);
    QFETCH(double, third);

    // 80 ms is the length of the rooster's note, the shortest of the three, so no row reaches into
    // a second note.
    const auto out = renderSound(qPrintable(id), kFullVolume, 0.08);
    const auto note = slice(out, 0.0, 0.08);
    const double base = amplitudeAt(note, fundamental, kRate);
    // The ratios below divide by this amplitude; with next to no signal they would mean nothing.
    QVERIFY(base > 0.1);
    // The tolerance leaves room for the moving envelope and for a window that does not hold whole
    // periods: 220 Hz makes 17.6 of them in 80 ms.
    QVERIFY2(std::abs(amplitudeAt(note, 2 * fundamental, kRate) / base - second) < 0.03, "second harmonic");
    QVERIFY2(std::abs(amplitudeAt(note, 3 * fundamental, kRate) / base - third) < 0.03, "third harmonic");
}

void TstToneRenderer::squareAndSawtoothAreBandLimited_data()
{
    // At 880 Hz the 55th harmonic (48,400 Hz) would fold back to 400 Hz; a naive waveform puts
    // 1/55 of the fundamental there.
    QTest::addColumn<Waveform>("waveform");
    QTest::newRow("square") << Waveform::Square;
    QTest::newRow("sawtooth") << Waveform::Sawtooth;
}

void TstToneRenderer::squareAndSawtoothAreBandLimited()
{
    QFETCH(Waveform, waveform);
    // Measures a voice directly, without the renderer's steps and gain. At 48,000 samples per
    // second the highest harmonic of 880 Hz below half the rate is the 27th, at 23,760 Hz.
    Voice voice(waveform, 880.0, kRate, kRate);
    // Starts at zero because the voice adds to what the buffer holds. One second holds whole
    // periods of both 400 and 880 Hz, which keeps the strong fundamental from leaking into the
    // weak reading at 400 Hz.
    std::vector<float> out(static_cast<std::size_t>(kRate));
    voice.addTo(out.data(), kRate);
    const double alias = amplitudeAt(out, 400.0, kRate) / amplitudeAt(out, 880.0, kRate);
    // Allows a tenth of what a naive waveform would leave there, about 0.0018 of the fundamental.
    QVERIFY2(alias < 0.1 / 55, qPrintable(u"folded-back harmonic at %1 of the fundamental"_s.arg(alias)));
}

void TstToneRenderer::envelopePeak_data()
{
    QTest::addColumn<double>("gain");
    QTest::newRow("full") << 1.0;
    QTest::newRow("half") << 0.5;
    QTest::newRow("quiet") << 0.1;
}

void TstToneRenderer::envelopePeak()
{
    QFETCH(double, gain);
    const auto out = renderSound("gentle-rise", FadePlan {gain, gain, 0.0}, 0.5);
    const auto note = slice(out, 0.0, 0.5);
    // A note peaks at 0.8 times the gain, so half gain gives 0.4. The tolerance shrinks with the
    // gain, which keeps the quiet row as strict as the full one.
    QVERIFY(std::abs(peak(note) - 0.8 * gain) < 0.01 * gain);
    // The loudest sample is a crest of the wave, not the envelope's own peak. At 262 Hz crests of
    // either sign come about 1.9 ms apart, so one lies close to 20 ms and the 4 ms tolerance
    // covers the distance.
    const auto loudest = std::ranges::max_element(note, {}, [](float x) { return std::abs(x); }) - note.begin();
    QVERIFY2(std::abs(loudest - samplesOf(0.02)) < samplesOf(0.004), "peak 20 ms after the note's start");
    // Straight lines: half the peak halfway up and halfway down (amplitude over two periods).
    const double twoPeriods = 2.0 / 262.0;
    // 10 ms is halfway up the rise of 20 ms, and 210 ms is halfway between the peak at 20 ms and
    // the note's end at 400 ms. Around either point a straight line averages to its middle value,
    // 0.4 times the gain.
    for (const double t : {0.01, 0.21}) {
        const double amplitude = amplitudeAt(slice(out, t - twoPeriods / 2, t + twoPeriods / 2), 262.0, kRate);
        QVERIFY2(std::abs(amplitude - 0.4 * gain) < 0.05 * gain, qPrintable(u"%1 at %2 s"_s.arg(amplitude).arg(t)));
    }
}

void TstToneRenderer::fade_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<double>("duration");
    QTest::addColumn<QList<double>>("times"); // seconds
    QTest::addColumn<QList<double>>("gains"); // expected there

    const QList<double> times {0.0, 15.0, 30.0, 45.0};
    QTest::newRow("0.1 to 0.7 over 30 s") << 0.1 << 0.7 << 30.0 << times << QList<double> {0.1, 0.4, 0.7, 0.7};
    // A fade does not lower the volume: with the end below the start, the gain stays at the start.
    QTest::newRow("end below start: no fade") << 0.1 << 0.05 << 30.0 << times << QList<double> {0.1, 0.1, 0.1, 0.1};
    QTest::newRow("duration 0: no fade") << 0.1 << 0.7 << 0.0 << times << QList<double> {0.1, 0.1, 0.1, 0.1};
    // The gain moves in steps. It is measured 30 ms after each time, where a smooth line would
    // already be at 0.53 / 2 = 0.265 rather than the 0.25 expected at 0.5 s.
    QTest::newRow("0 to 1 over 2 s") << 0.0 << 1.0 << 2.0 << QList<double> {0.5, 1.0, 2.0, 5.0}
                                     << QList<double> {0.25, 0.5, 1.0, 1.0};
}

void TstToneRenderer::fade()
{
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(double, duration);
    QFETCH(QList<double>, times);
    QFETCH(QList<double>, gains);

    // Half a second more than the last time, so that one more note is there to measure in.
    const double length = times.last() + 0.5;
    const auto out = renderSound("gentle-rise", FadePlan {start, end, duration}, length);
    const auto reference = renderSound("gentle-rise", kFullVolume, length);
    for (qsizetype i = 0; i < times.size(); ++i) {
        // The times fall on note starts, where the signal is still near zero. 30 ms later the note
        // is past its rise and the ratio can be measured well.
        const double measured = gainAt(out, reference, times[i] + 0.03);
        QVERIFY2(std::abs(measured - gains[i]) < 1e-3,
            qPrintable(u"gain %1 at %2 s, expected %3"_s.arg(measured).arg(times[i]).arg(gains[i])));
    }
    double previous = 0;
    // Notes start every 500 ms, so this probes each one 30 ms in. A failed measurement returns -1
    // and is caught here as a fall.
    for (double t = 0.03; t < length; t += 0.5) { // in every note: the gain never falls
        const double measured = gainAt(out, reference, t);
        QVERIFY2(measured >= previous - 1e-6, qPrintable(u"gain fell at %1 s"_s.arg(t)));
        previous = measured;
    }
}

void TstToneRenderer::fadeStepIsSmoothedOverAFewSamples()
{
    // One step of 0.6 at 100 ms, in the middle of the first note.
    const auto out = renderSound("gentle-rise", FadePlan {0.1, 0.7, 0.1}, 0.2);
    // Both renders stay within the first note, which lasts 400 ms, so there is signal on either
    // side of the step.
    const auto reference = renderSound("gentle-rise", kFullVolume, 0.2);
    // Divides without looking for zero, so callers must pick samples where the reference is not 0.
    // At 100 ms the 262 Hz sine is 0.2 of a period past a crossing, well away from it.
    const auto gainAtSample = [&](std::int64_t i) {
        const auto s = static_cast<std::size_t>(i);
        return static_cast<double>(out[s]) / static_cast<double>(reference[s]);
    };
    const std::int64_t step = samplesOf(0.1);
    // The step is at sample 4800. The sample before it must still have the old gain, so the
    // smoothing may not begin early.
    QVERIFY(std::abs(gainAtSample(step - 1) - 0.1) < 1e-5);
    // The target is 0.7, but the first sample of the step may have covered less than a sixth of
    // the way.
    QVERIFY2(gainAtSample(step) < 0.2, "no jump within one sample");
    // Checks the second millisecond after the step, samples 4848 to 4895. The new gain must have
    // been reached by then and must hold.
    for (std::int64_t i = step + samplesOf(0.001); i < step + samplesOf(0.002); ++i) {
        if (reference[static_cast<std::size_t>(i)] != 0)
            QVERIFY2(std::abs(gainAtSample(i) - 0.7) < 1e-5, "reached within 1 ms");
    }
}

void TstToneRenderer::preview_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QList<double>>("frequencies"); // one per 250 ms step, 0 for a rest
    QTest::addColumn<int>("endMs");

    // Previews use a step of 250 ms whatever the sound's own tempo is, and stop after six steps at
    // most: the harp's ten notes are cut to 1500 ms.
    QTest::newRow("harp: first six") << u"harp"_s << QList<double> {262, 294, 330, 349, 392, 440} << 1500;
    QTest::newRow("classic-alarm: list order") << u"classic-alarm"_s << QList<double> {660, 880} << 500;
    QTest::newRow("digital-beep: rests") << u"digital-beep"_s << QList<double> {880, 0, 880, 0, 880} << 1250;
    // The alarm draws these notes at random; the preview takes them in list order, so it sounds
    // the same each time.
    QTest::newRow("morning-birds: no random draw")
        << u"morning-birds"_s << QList<double> {1047, 1175, 1319, 1397, 1319, 1175} << 1500;
    QTest::newRow("unknown id: gentle-rise") << u"alarm1"_s << QList<double> {262, 330, 392, 523} << 1000;
}

void TstToneRenderer::preview()
{
    QFETCH(QString, id);
    QFETCH(QList<double>, frequencies);
    QFETCH(int, endMs);

    ToneRenderer renderer(kRate, 1);
    render(renderer, 0.3); // a running clock: the preview starts wherever it stands
    renderer.preview(findSound(qPrintable(id)));
    // For an end at 1500 ms this holds 71,999 samples, one fewer than the 72,000 after which the
    // preview must be over.
    std::vector<float> lastButOne(static_cast<std::size_t>(samplesOf(endMs / 1000.0) - 1));
    {
        // A second renderer is needed because rendering cannot be taken back. Its seed and its 0.3
        // s lead are the same, so it stands for the first one a sample before the end.
        ToneRenderer twin(kRate, 1); // the same preview, one sample short of its end
        render(twin, 0.3);
        twin.preview(findSound(qPrintable(id)));
        twin.render(lastButOne.data(), static_cast<int>(lastButOne.size()));
        QVERIFY(twin.isPlaying());
    }
    // Renders exactly up to the end. Together with the twin still playing one sample earlier, this
    // fixes the end to the sample.
    const auto out = render(renderer, endMs / 1000.0);
    QVERIFY2(!renderer.isPlaying(), "ends by itself");
    const auto after = render(renderer, 1.0);
    QVERIFY(soundingPart(after).empty());

    const auto candidates = allTableFrequencies();
    // Holds the data rows to their own rule, one entry for each 250 ms, before the steps are cut
    // by it.
    QCOMPARE(frequencies.size() * 250, endMs);
    for (qsizetype k = 0; k < frequencies.size(); ++k) {
        const auto step = slice(out, 0.25 * k, 0.25 * (k + 1));
        const SoundingPart part = soundingPart(step);
        if (frequencies[k] == 0) {
            QVERIFY(part.empty());
            continue;
        }
        QVERIFY(part.begin <= 1);
        // Unlike an alarm's note, which leaves a fifth of its step silent, this one fills its
        // 12,000 samples but for the last two at most, where it has faded to nearly nothing.
        QVERIFY2(part.end >= samplesOf(0.25) - 2, "each note lasts the whole step");
        // A preview plays at a fixed gain of 0.6, so the note's peak of 0.8 comes out as 0.48.
        QVERIFY(std::abs(peak(step) - 0.8 * 0.6) < 0.01);
        QCOMPARE(dominantFrequency(step, candidates, kRate), frequencies[k]);
    }
}

void TstToneRenderer::previewReplacedByPreviewEndsAtOnce()
{
    ToneRenderer renderer(kRate, 1);
    renderer.preview(findSound("harp"));
    render(renderer, 0.6);
    renderer.preview(findSound("classic-alarm"));
    // The two notes of classic-alarm take exactly 500 ms, so the renderer must now be idle by the
    // second preview's end and not wait for the harp's.
    const auto out = render(renderer, 0.5);
    QVERIFY(!renderer.isPlaying());
    const auto first = slice(out, 0.0, 0.25);
    QCOMPARE(dominantFrequency(first, allTableFrequencies(), kRate), 660.0);
    QVERIFY2(amplitudeAt(first, 349.0, kRate) < 0.01, "nothing left of the harp's note");
    QCOMPARE(dominantFrequency(slice(out, 0.25, 0.5), allTableFrequencies(), kRate), 880.0);
    // The harp would have ended 0.9 s after it was replaced. These 1.5 s reach from 0.5 to 2.0 s
    // after that point, so anything it still had to play would be heard here.
    QVERIFY(soundingPart(render(renderer, 1.5)).empty());
}

void TstToneRenderer::previewReplacedByAlarmLeavesTheAlarmSounding()
{
    ToneRenderer renderer(kRate, 1);
    renderer.preview(findSound("harp"));
    render(renderer, 0.6);
    renderer.playAlarm(findSound("gentle-rise"), kFullVolume);
    // Six alarm steps of 500 ms. The slices below take the 400 ms of each that sound.
    const auto out = render(renderer, 3.0);
    QVERIFY(renderer.isPlaying());
    // Well past the moment the preview would have ended (0.9 s into the alarm): the alarm's notes.
    const QList<double> expected {262, 330, 392, 523, 262, 330};
    for (qsizetype k = 0; k < expected.size(); ++k)
        QCOMPARE(dominantFrequency(slice(out, 0.5 * k, 0.5 * k + 0.4), allTableFrequencies(), kRate), expected[k]);
}

void TstToneRenderer::stopSilencesAtOnce_data()
{
    QTest::addColumn<bool>("preview"); // else an alarm sound
    QTest::addColumn<double>("stopAt"); // seconds after the start; < 0: nothing plays
    QTest::newRow("alarm mid-note") << false << 0.1;
    // At 12.34 s the note is 340 ms old and nearly faded, with an envelope of about 0.13. With the
    // gain near 0.35 that leaves about 0.04, still above the 0.01 asked for below.
    QTest::newRow("alarm during its fade") << false << 12.34;
    QTest::newRow("preview mid-note") << true << 0.6;
    QTest::newRow("nothing playing") << false << -1.0;
}

void TstToneRenderer::stopSilencesAtOnce()
{
    QFETCH(bool, preview);
    QFETCH(double, stopAt);

    ToneRenderer renderer(kRate, 1);
    if (stopAt >= 0) {
        if (preview)
            renderer.preview(findSound("harp"));
        else
            renderer.playAlarm(findSound("gentle-rise"), FadePlan {0.1, 0.7, 30.0});
        const auto before = render(renderer, stopAt);
        // Without this check the silence after the stop would prove nothing, as the stop could
        // have fallen between two notes.
        QVERIFY(peak(slice(before, stopAt - 0.01, stopAt)) > 0.01); // it was sounding
    }
    // Taken before the stop to show that stopping neither rewinds nor halts the sample clock.
    const std::int64_t clock = renderer.sampleClock();
    renderer.stop();
    QVERIFY(!renderer.isPlaying());
    // The notes are dropped by the stop itself, before anything more is rendered, and do not fade
    // out.
    QCOMPARE(renderer.soundingNotes(), std::size_t {0});
    QVERIFY(soundingPart(render(renderer, 2.0)).empty());
    // Silence counts as time too: 2 s move the clock on by 96,000 samples.
    QCOMPARE(renderer.sampleClock(), clock + samplesOf(2.0));

    // The next alarm begins again at its start volume.
    renderer.playAlarm(findSound("gentle-rise"), FadePlan {0.1, 0.7, 30.0});
    // The gain is back at the start before a sample is rendered, although the fade of the 12.34 s
    // row had already raised it.
    QCOMPARE(renderer.masterGain(), 0.1);
    const auto again = render(renderer, 0.4);
    // The first note peaks 20 ms in, before the fade has moved: 0.8 * 0.1 = 0.08.
    QVERIFY(std::abs(peak(again) - 0.08) < 0.001);
}

void TstToneRenderer::longRingingStaysOnTheGridAndHoldsNoEndedNotes()
{
    ToneRenderer renderer(kRate, 1);
    renderer.playAlarm(findSound("rooster"), kFullVolume);
    // A block is no divisor of the rooster's step of 4800 samples, so most notes start inside a
    // block. Starting them on block borders would put them off the grid.
    std::vector<float> block(512);
    const std::int64_t tenMinutes = samplesOf(600.0);
    std::size_t mostNotes = 0;
    // Stops before a block would pass the ten minutes, so that the note due at that moment is
    // still to come.
    while (renderer.sampleClock() + 512 <= tenMinutes) {
        renderer.render(block.data(), 512);
        mostNotes = std::max(mostNotes, renderer.soundingNotes());
    }
    // Fills up to exactly ten minutes. At 48,000 samples per second the loop already ends there,
    // after 56,250 blocks, and nothing is left to render.
    render(renderer, static_cast<double>(tenMinutes - renderer.sampleClock()) / kRate);
    // A note ends before the next one starts, so the count must not pass one. Ended notes that
    // were kept would pile up over the 6000 played.
    QCOMPARE(mostNotes, std::size_t {1});
    // Note 6000 starts exactly at 600 s (6000 mod 8 = 0: 220 Hz).
    const auto out = render(renderer, 0.1);
    // A start time that drifted by even a tiny part of a sample per note would show here after
    // 6000 of them.
    QVERIFY(soundingPart(out).begin <= 1);
    QCOMPARE(dominantFrequency(out, allTableFrequencies(), kRate), 220.0);
}

void TstToneRenderer::wavFileHoldsTheSamples()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"t.wav"_s);
    // Silence, a value that needs rounding, the lower limit, and one beyond the upper limit.
    const std::vector<float> samples {0.0f, 0.5f, -1.0f, 2.0f};
    QVERIFY(writeWavFile(path.toStdString(), samples, 44100));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A header of 44 bytes, then four samples of two bytes each.
    QCOMPARE(bytes.size(), 44 + 8);
    QCOMPARE(bytes.left(4), QByteArray("RIFF"));
    // Starts at byte 8 because the four bytes after RIFF hold a size.
    QCOMPARE(bytes.mid(8, 8), QByteArray("WAVEfmt "));
    // Reads an unsigned little-endian number of up to four bytes, going from the highest byte down
    // so that each shift makes room for the next lower one.
    const auto le = [&](int at, int size) {
        quint32 v = 0;
        for (int i = size - 1; i >= 0; --i)
            v = (v << 8) | static_cast<quint8>(bytes[at + i]);
        return v;
    };
    QCOMPARE(le(22, 2), 1u); // mono
    QCOMPARE(le(24, 4), 44100u); // rate
    QCOMPARE(le(34, 2), 16u); // bits
    QCOMPARE(le(40, 4), 8u); // data bytes
    QCOMPARE(static_cast<qint16>(le(44, 2)), qint16(0));
    // Full scale is 32,767: 0.5 gives 16,383.5, which is rounded up and not cut off.
    QCOMPARE(static_cast<qint16>(le(46, 2)), qint16(16384));
    // The cast to 16 bits brings the sign back, as le() returns 32,769 for these two bytes. The
    // scale is the same on both sides, so -1 does not become -32,768.
    QCOMPARE(static_cast<qint16>(le(48, 2)), qint16(-32767));
    QCOMPARE(static_cast<qint16>(le(50, 2)), qint16(32767)); // clipped
    // The folder in this path does not exist. The writer must report the failure and not create
    // the folder.
    QVERIFY(!writeWavFile(dir.filePath(u"missing/t.wav"_s).toStdString(), samples, 44100));
}

QTEST_GUILESS_MAIN(TstToneRenderer)
#include "tst_tone_renderer.moc"
