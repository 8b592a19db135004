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
    if (Find(record, quantity.Name()) != nullptr) {
        why = "the record has a row " + quantity.Name() + " already";
        return nullptr;
    }
    const CCalculatedSeries series(record, system, quantity);
    if (!series.Problem().empty()) {
        why = series.Problem();
        return nullptr;
    }
    auto row = std::make_unique<CCalculatedObj>(series.Count(), quantity.Unit(), AxisOf(quantity));
    row->SetName(quantity.Name());
    row->SetPrimaryFactor(series.PrimaryFactor());
    row->SetTimeline(&record.Timeline());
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
    group->SetInstantaneous(row->IsInstantaneous());
    CCalculatedObj* added = static_cast<CCalculatedObj*>(group->AddObject(std::move(row)));
    // After the analog channels and the rows added before, ahead of the status channels.
    int at = record.m_lstGroups.GetCount();
    for (int i = 0; i < record.m_lstGroups.GetCount(); ++i)
        if (record.m_lstGroups.GetAt(i)->m_nKind == kKindDigital) {
            at = i;
            break;
        }
    record.m_lstGroups.InsertAt(at, std::move(group));
    return added;
}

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
    for (CCalculatedObj* row : Rows(record))
        Remove(record, *row);
}

std::vector<CCalculatedObj*> CCalculatedRows::Rows(const CComtradeAssay& record)
{
    std::vector<CCalculatedObj*> rows;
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

std::vector<CCalculatedRows::SJob> CCalculatedRows::MissingBlocks(const CComtradeAssay& record)
{
    std::vector<SJob> jobs;
    for (CCalculatedObj* row : Rows(record))
        for (const int block : row->MissingBlocks())
            jobs.push_back({row, block});
    return jobs;
}

bool CCalculatedRows::FillAll(CComtradeAssay& record, const CPowerSystem& system, const std::atomic<bool>* cancel)
{
    std::optional<std::vector<SBlock>> blocks = ComputeMissing(record, system, cancel);
    if (!blocks)
        return false;
    Store(record, std::move(*blocks));
    return true;
}

void CCalculatedRows::Store(const CComtradeAssay& record, std::vector<SBlock> blocks)
{
    const std::vector<CCalculatedObj*> rows = Rows(record);
    for (SBlock& block : blocks)
        if (std::find(rows.begin(), rows.end(), block.row) != rows.end())
            block.row->StoreBlock(block.block, std::move(block.values), block.weights);
}

std::optional<std::vector<CCalculatedRows::SBlock>>
CCalculatedRows::ComputeMissing(const CComtradeAssay& record, const CPowerSystem& system,
                                const std::atomic<bool>* cancel, const std::function<void(double)>& progress)
{
    const std::vector<SJob> jobs = MissingBlocks(record);
    std::vector<std::unique_ptr<CCalculatedSeries>> series;
    std::vector<size_t> seriesOf;
    for (const SJob& job : jobs) {
        if (series.empty() || series.back()->Quantity().Name() != job.row->GetName()) {
            const std::optional<CCalculatedQuantity> quantity = CCalculatedQuantity::Parse(job.row->GetName(), system);
            if (!quantity)
                return std::nullopt;
            series.push_back(std::make_unique<CCalculatedSeries>(record, system, *quantity));
        }
        seriesOf.push_back(series.size() - 1);
    }
    std::vector<std::vector<float>> blocks(jobs.size());
    std::vector<std::vector<float>> weights(jobs.size());
    std::atomic<bool> stop {false};
    const bool done = RunParallel(
        jobs.size(),
        [&](size_t i) {
            if (!series[seriesOf[i]]->ComputeBlock(jobs[i].block, blocks[i], cancel, &weights[i]))
                stop = true;
        },
        [&](double share) {
            if (progress)
                progress(share);
            return !(cancel != nullptr && cancel->load());
        });
    if (!done || stop)
        return std::nullopt;
    std::vector<SBlock> computed;
    computed.reserve(jobs.size());
    for (size_t i = 0; i < jobs.size(); ++i)
        computed.push_back({jobs[i].row, jobs[i].block, std::move(blocks[i]), std::move(weights[i])});
    return computed;
}

bool CCalculatedRows::AddNamed(CComtradeAssay& record, const CPowerSystem& system, const std::string& names, std::string& why)
{
    std::vector<CCalculatedQuantity> quantities;
    size_t from = 0;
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
    for (const CCalculatedQuantity& quantity : quantities)
        if (Find(record, quantity.Name()) == nullptr && Add(record, system, quantity, why) == nullptr) {
            RemoveAll(record);
            why = quantity.Name() + ": " + why;
            return false;
        }
    return true;
}
