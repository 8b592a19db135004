#pragma once

#include "power/CalculatedQuantity.h"
#include "power/PowerSystem.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCalculatedObj;
class CCalculatedSeries;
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

    // A block of a row to compute: the row by its name, so that a row removed meanwhile is skipped at
    // the store, and the series that gives it.
    struct SJob {
        std::string row;
        int block = 0;
        std::shared_ptr<const CCalculatedSeries> series;
        std::vector<float> values;
        std::vector<float> weights;
    };
    // The missing blocks of every row, read on the thread that draws; `complete` false when a row with
    // missing blocks no longer names a quantity of the phase sets (its blocks are left out).
    static std::vector<SJob> PlanMissing(const CComtradeAssay& record, const CPowerSystem& system,
                                         bool* complete = nullptr);
    // The jobs' values on all cores. Reads the record's channels alone, so that it may run off the
    // thread that draws; progress gets the share done. False when cancelled.
    static bool Compute(std::vector<SJob>& jobs, const std::atomic<bool>* cancel = nullptr,
                        const std::function<void(double)>& progress = {});
    // Stores computed jobs into the rows of their names still in the record, on the thread that draws.
    static void Store(CComtradeAssay& record, std::vector<SJob> jobs);
    // Computes every missing block of every row on all cores and stores them, for a picture that cannot
    // wait; false when cancelled.
    static bool FillAll(CComtradeAssay& record, const CPowerSystem& system, const std::atomic<bool>* cancel = nullptr);
    // Rows for a comma-separated list of names (CCalculatedQuantity's), all or none; false with a
    // one-line reason that lists the valid names.
    static bool AddNamed(CComtradeAssay& record, const CPowerSystem& system, const std::string& names, std::string& why);
};
