/*
 * Finds the largest window RMS of each analog channel in two parallel passes. The first asks every
 * channel for its value and notes those it could not settle; the second splits only those into
 * pieces, so one long channel can occupy several cores. One stop flag, raised by cancellation, a
 * refused progress report or a failed channel, ends both passes.
 */
#include "record/RmsScales.h"

#include "model/AnalogObj.h"
#include "platform/ParallelRunner.h"
#include "record/ComtradeAssay.h"

#include <algorithm>
#include <utility>

bool CRmsScales::Compute(const CComtradeAssay& record, const std::atomic<bool>* cancel,
                         const std::function<bool(double)>& progress)
{
    const std::vector<CAnalogObj*> channels = record.AnalogChannels();
    std::vector<double> values(channels.size(), 0.0);
    std::atomic<bool> stop{false};
    // The cancel pointer may be null, and the caller's flag is only read; internal stops go into
    // the local flag.
    auto stopped = [&] { return stop.load() || (cancel != nullptr && cancel->load()); };
    auto report = [&](double share) {
        if (stopped() || (progress && !progress(share)))
            stop = true;
        return !stop.load();
    };
    // The bounds of each channel side by side; the share they take of the progress bar is small.
    constexpr double kBoundsShare = 0.1;
    // Bytes rather than vector<bool>, whose packed bits would make tasks for neighbouring channels
    // race.
    std::vector<char> undecided(channels.size(), 0);
    const bool bounded = RunParallel(
        channels.size(),
        [&](size_t i) {
            bool whole = false;
            if (!stopped() && !channels[i]->ComputeMaxRms(values[i], &stop, &whole))
                stop = true;
            undecided[i] = whole ? 1 : 0;
        },
        [&](double share) { return report(kBoundsShare * share); });
    if (!bounded || stopped())
        return false;

    // The channels whose largest the bounds could not find: every piece of their series, on all cores.
    struct Piece {
        size_t channel;
        int piece;
    };
    std::vector<Piece> pieces;
    for (size_t i = 0; i < channels.size(); ++i)
        for (int p = 0; undecided[i] != 0 && p < channels[i]->RmsPieces(); ++p)
            pieces.push_back({i, p});
    // Each task writes only its own slot, so no lock is needed; the maxima per channel are merged
    // afterwards on the calling thread.
    std::vector<float> sums(pieces.size(), 0.0f);
    const bool summed = RunParallel(
        pieces.size(),
        [&](size_t k) {
            if (!stopped() && !channels[pieces[k].channel]->LargestSumOfPiece(pieces[k].piece, sums[k], &stop))
                stop = true;
        },
        [&](double share) { return report(kBoundsShare + (1.0 - kBoundsShare) * share); });
    if (!summed || stopped())
        return false;
    std::vector<float> largest(channels.size(), 0.0f);
    for (size_t k = 0; k < pieces.size(); ++k)
        largest[pieces[k].channel] = std::max(largest[pieces[k].channel], sums[k]);
    for (size_t i = 0; i < channels.size(); ++i)
        if (undecided[i] != 0)
            values[i] = channels[i]->RmsOfSum(largest[i]);
    // Reached only when both passes finish, so a cancelled run keeps the earlier values.
    m_values = std::move(values);
    return true;
}
