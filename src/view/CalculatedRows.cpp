/*
 * Puts rows of derived quantities into a record and fills them block by block. Add inserts a row
 * without values. PlanMissing then turns the gaps of the rows into jobs, Compute fills the jobs
 * without touching a row, and Store hands the results over; FillAll runs these three in that
 * order. The row's name links the steps: Find looks rows up by it, PlanMissing parses the quantity
 * back out of it, and Store uses it to reach the row again.
 */
#include "view/CalculatedRows.h"

#include "diagram/ObjectKind.h"
#include "model/CalculatedObj.h"
#include "platform/ParallelRunner.h"
#include "power/CalculatedSeries.h"
#include "record/ComtradeAssay.h"
#include "view/RecordLayout.h"

#include <algorithm>
#include <memory>

namespace {

// Colours that stand apart from the channels' and from each other, in turn.
constexpr COLORREF kColours[] = {RGB(160, 0, 160), RGB(0, 128, 128), RGB(200, 100, 0), RGB(0, 96, 192),
                                 RGB(128, 128, 0), RGB(192, 0, 64)};

// P and Q can take either sign, so their axis lies around zero. Frequency moves little about its
// nominal value, so an axis from zero would flatten its curve to a line.
CCalculatedObj::EAxis AxisOf(const CCalculatedQuantity& quantity)
{
    using EKind = CCalculatedQuantity::EKind;
    if (quantity.m_eKind == EKind::P || quantity.m_eKind == EKind::Q)
        return CCalculatedObj::EAxis::AroundZero;
    if (quantity.m_eKind == EKind::Frequency)
        return CCalculatedObj::EAxis::AroundValues;
    return CCalculatedObj::EAxis::FromZero;
}

}  // namespace

CCalculatedObj* CCalculatedRows::Add(CComtradeAssay& record, const CPowerSystem& system, const CCalculatedQuantity& quantity,
                                     std::string& why)
{
    // Names must stay unique among the calculated rows: Find returns the first match, so Store
    // would give the blocks of two rows of one name to the first alone.
    if (Find(record, quantity.Name()) != nullptr) {
        why = "the record has a row " + quantity.Name() + " already";
        return nullptr;
    }
    // This series only checks the quantity and gives the block layout's count and the factor; it
    // ends with the call, and PlanMissing builds its own for the computing.
    const CCalculatedSeries series(record, system, quantity);
    if (!series.Problem().empty()) {
        why = series.Problem();
        return nullptr;
    }
    auto row = std::make_unique<CCalculatedObj>(series.Count(), quantity.Unit(), AxisOf(quantity));
    row->SetName(quantity.Name());
    row->SetPrimaryFactor(series.PrimaryFactor());
    // The row gets the address of the record's own timeline, so both must belong to the same
    // record.
    row->SetTimeline(&record.Timeline());
    // The number of calculated rows already present picks the colour: the first takes index 0, the
    // sixth index 5, and the seventh 6 % 6 = 0, the first colour again.
    row->SetColor(kColours[Rows(record).size() % std::size(kColours)]);
    row->SetHeight(CRecordLayout::kAnalogRowHeight);
    // The cursors stand alike in every row.
    if (const CObj* first = record.FirstChannelRow()) {
        row->SetCursor1X(first->GetCursor1X());
        row->SetCursor2X(first->GetCursor2X());
        row->SetCursorSample(1, first->GetCursorSample(1));
        row->SetCursorSample(2, first->GetCursorSample(2));
        row->SetShowPrimary(first->IsShowPrimary());
    }
    auto group = std::make_unique<CObjGroup>(kKindCalculated, quantity.Name(), record.m_lstGroups.GetCount() + 1);
    group->SetHeight(CRecordLayout::kGroupHeight);
    // Must come before the next statement, which moves the row away and leaves the pointer null.
    group->SetInstantaneous(row->IsInstantaneous());
    // The group owns the row from here on. The cast relies on AddObject handing back the object it
    // was just given.
    CCalculatedObj* added = static_cast<CCalculatedObj*>(group->AddObject(std::move(row)));
    // After the analog channels and the rows added before, ahead of the status channels.
    int at = record.m_lstGroups.GetCount();
    // Without a digital group the index stays at the count and the new group goes last. With two
    // analog groups, one calculated and one digital, the loop stops at 3: the new group takes
    // place 3 and the digital one moves to 4.
    for (int i = 0; i < record.m_lstGroups.GetCount(); ++i)
        if (record.m_lstGroups.GetAt(i)->m_nKind == kKindDigital) {
            at = i;
            break;
        }
    record.m_lstGroups.InsertAt(at, std::move(group));
    return added;
}

// The row is matched by address, not by name. After a true result the caller must no longer use
// the reference, since its group has left the record.
bool CCalculatedRows::Remove(CComtradeAssay& record, const CCalculatedObj& row)
{
    for (int i = 0; i < record.m_lstGroups.GetCount(); ++i) {
        const CObjGroup* group = record.m_lstGroups.GetAt(i);
        if (group->m_nKind == kKindCalculated && group->m_lstObjects.Find(&row) >= 0) {
            record.m_lstGroups.RemoveAt(i);
            return true;
        }
    }
    return false;
}

void CCalculatedRows::RemoveAll(CComtradeAssay& record)
{
    // Rows gives a separate list of pointers, so taking groups out does not disturb this loop.
    // Each row has a group to itself, so removing one leaves the pointers still to come valid.
    for (CCalculatedObj* row : Rows(record))
        Remove(record, *row);
}

std::vector<CCalculatedObj*> CCalculatedRows::Rows(const CComtradeAssay& record)
{
    std::vector<CCalculatedObj*> rows;
    // The cast holds as long as calculated groups contain nothing but CCalculatedObj, which is
    // what Add puts into them.
    record.ForEachObject(EGroupFilter::Calculated,
                         [&rows](CObjGroup&, CObj& object) { rows.push_back(static_cast<CCalculatedObj*>(&object)); });
    return rows;
}

CCalculatedObj* CCalculatedRows::Find(const CComtradeAssay& record, const std::string& name)
{
    for (CCalculatedObj* row : Rows(record))
        if (row->GetName() == name)
            return row;
    return nullptr;
}

std::vector<CCalculatedRows::SJob> CCalculatedRows::PlanMissing(const CComtradeAssay& record, const CPowerSystem& system,
                                                                 bool* complete)
{
    // Set at once, so the caller need not initialise it and a record without gaps counts as
    // complete.
    if (complete != nullptr)
        *complete = true;
    std::vector<SJob> jobs;
    for (const CCalculatedObj* row : Rows(record)) {
        const std::vector<int> missing = row->MissingBlocks();
        if (missing.empty())
            continue;
        // The quantity is read back from the name under the system passed now, so a name that Add
        // accepted can fail here once the system has changed.
        const std::optional<CCalculatedQuantity> quantity = CCalculatedQuantity::Parse(row->GetName(), system);
        if (!quantity) {
            if (complete != nullptr)
                *complete = false;
            continue;
        }
        // The jobs of one row share one series: missing blocks 0, 3 and 4 give three jobs and a
        // single series. The shared pointer keeps it alive until the last job is gone, even if the
        // row is removed meanwhile.
        const auto series = std::make_shared<const CCalculatedSeries>(record, system, *quantity);
        for (const int block : missing)
            jobs.push_back({row->GetName(), block, series, {}, {}});
    }
    return jobs;
}

bool CCalculatedRows::Compute(std::vector<SJob>& jobs, const std::atomic<bool>* cancel,
                              const std::function<void(double)>& progress)
{
    // Atomic because jobs on several threads may set it.
    std::atomic<bool> stop {false};
    const bool done = RunParallel(
        jobs.size(),
        [&](size_t i) {
            // Each job writes only to its own entry, so the entries need no lock; the vector
            // itself must not be resized while the jobs run.
            SJob& job = jobs[i];
            if (!job.series->ComputeBlock(job.block, job.values, cancel, &job.weights))
                stop = true;
        },
        [&](double share) {
            if (progress)
                progress(share);
            return !(cancel != nullptr && cancel->load());
        });
    // A cancel can show up in either place: as a run that did not finish, or as a block that gave
    // up. After false some jobs may lack values, so the list should not be stored.
    return done && !stop;
}

void CCalculatedRows::Store(CComtradeAssay& record, std::vector<SJob> jobs)
{
    // The row is looked up anew for each job, so no pointer to a row is kept across the computing.
    for (SJob& job : jobs)
        if (CCalculatedObj* row = Find(record, job.row))
            row->StoreBlock(job.block, std::move(job.values), job.weights);
}

bool CCalculatedRows::FillAll(CComtradeAssay& record, const CPowerSystem& system, const std::atomic<bool>* cancel)
{
    bool complete = true;
    std::vector<SJob> jobs = PlanMissing(record, system, &complete);
    // A row whose name no longer parses ends the call before anything is computed, and so also
    // gives false. Nothing is stored unless every job succeeded.
    if (!complete || !Compute(jobs, cancel))
        return false;
    Store(record, std::move(jobs));
    return true;
}

bool CCalculatedRows::AddNamed(CComtradeAssay& record, const CPowerSystem& system, const std::string& names, std::string& why)
{
    std::vector<CCalculatedQuantity> quantities;
    size_t from = 0;
    // The end position itself is still a valid start, so a trailing comma yields one more, empty
    // name for Parse. For "A,B" the starts are 0 and 2, then 4 ends the loop. Blanks around a name
    // are not trimmed.
    while (from <= names.size()) {
        const size_t comma = std::min(names.find(',', from), names.size());
        const std::string name = names.substr(from, comma - from);
        const std::optional<CCalculatedQuantity> quantity = CCalculatedQuantity::Parse(name, system);
        if (!quantity) {
            why = "unknown calculated row \"" + name + "\"; valid names: " + CCalculatedQuantity::ValidNames(system);
            return false;
        }
        quantities.push_back(*quantity);
        from = comma + 1;
    }
    // Adding starts only after the whole list has parsed, so an unknown name leaves the record
    // untouched. A name that has a row already, or comes twice in the list, is passed over without
    // error.
    for (const CCalculatedQuantity& quantity : quantities)
        if (Find(record, quantity.Name()) == nullptr && Add(record, system, quantity, why) == nullptr) {
            RemoveAll(record);
            why = quantity.Name() + ": " + why;
            return false;
        }
    return true;
}
