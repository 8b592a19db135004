#pragma once

#include "power/CalculatedQuantity.h"
#include "power/PowerSystem.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CCalculatedObj;
class CComtradeAssay;

// The calculated rows of a record: each in a group of its own after the analog channels, named after
// its quantity ("SOURCE:V1"), so that the view lays it out, draws it, moves its cursors and prints it as
// any row, while the walks over the analog channels (the exports, a trim, the panes' channels) never
// meet it. The values come from CCalculatedSeries in blocks.
class CCalculatedRows {
public:
    // A row of the quantity after the analog channels, its blocks still to come; null, with why, when the
    // record cannot give the series or has the row already.
    static CCalculatedObj* Add(CComtradeAssay& record, const CPowerSystem& system, const CCalculatedQuantity& quantity,
                               std::string& why);
    // Takes the row and its group out of the record.
    static bool Remove(CComtradeAssay& record, const CCalculatedObj& row);
    static void RemoveAll(CComtradeAssay& record);
    static std::vector<CCalculatedObj*> Rows(const CComtradeAssay& record);
    static CCalculatedObj* Find(const CComtradeAssay& record, const std::string& name);

    // A block of a row still to be computed.
    struct SJob {
        CCalculatedObj* row = nullptr;
        int block = 0;
    };
    static std::vector<SJob> MissingBlocks(const CComtradeAssay& record);
    // A block computed and not yet stored.
    struct SBlock {
        CCalculatedObj* row = nullptr;
        int block = 0;
        std::vector<float> values;
        std::vector<float> weights;
    };
    // Computes every missing block of every row on all cores without storing them, so that it may run
    // off the thread that draws; progress gets the share done. Nothing when cancelled.
    static std::optional<std::vector<SBlock>> ComputeMissing(const CComtradeAssay& record, const CPowerSystem& system,
                                                             const std::atomic<bool>* cancel = nullptr,
                                                             const std::function<void(double)>& progress = {});
    // Stores the blocks into the rows still in the record that lack them, on the thread that draws.
    static void Store(const CComtradeAssay& record, std::vector<SBlock> blocks);
    // Computes every missing block of every row on all cores and stores them, for a picture that cannot
    // wait; false when cancelled.
    static bool FillAll(CComtradeAssay& record, const CPowerSystem& system, const std::atomic<bool>* cancel = nullptr);
    // Rows for a comma-separated list of names (CCalculatedQuantity's), all or none; false with a
    // one-line reason that lists the valid names.
    static bool AddNamed(CComtradeAssay& record, const CPowerSystem& system, const std::string& names, std::string& why);
};
