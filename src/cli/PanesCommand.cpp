#include "cli/PanesCommand.h"

#include "cli/CommandLine.h"
#include "cli/JsonWriter.h"
#include "cli/RecordReport.h"
#include "cli/TolerantLoad.h"
#include "diagram/ObjectKind.h"
#include "model/AnalogObj.h"
#include "panes/AnalogValueGrid.h"
#include "panes/GridContent.h"
#include "panes/HarmonicListGrid.h"
#include "panes/HarmonicValGrid.h"
#include "panes/HeaderText.h"
#include "panes/VectorDiagrams.h"
#include "platform/Format.h"
#include "platform/UnitMapping.h"
#include "record/CursorAnalysis.h"
#include "view/GraphObj.h"
#include "view/ViewController.h"
#include "view/ViewHost.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

using Json = nlohmann::ordered_json;

namespace {

constexpr int kExitFailedLoad = 1;
// The window the default cursors are placed for, as `render` draws by default.
constexpr int kWindowWidthPx = 1600;
constexpr int kWindowHeightPx = 1000;
constexpr int kScreenDpi = 96;

struct PanesArgs {
    std::string path;
    std::optional<int> cursor1;
    std::optional<int> cursor2;
    bool primary = false;
    int groupMode = 0;
    bool tolerant = false;
    std::string encoding;
};

// A window that never scrolls, has no timers and no panes of its own: enough for the view's
// controller to lay the record out and place the cursors.
class CPanesHost : public CViewHost {
public:
    // The window constants are in pixels, so the client size is converted to logical units at the
    // fixed screen resolution, which makes the default cursors independent of the real display.
    int ClientWidth() const override { return CUnitMapping::ToLogical(kWindowWidthPx, kScreenDpi); }
    int ClientHeight() const override { return CUnitMapping::ToLogical(kWindowHeightPx, kScreenDpi); }
    CPoint GetScrollPosition() const override { return {0, 0}; }
    void SetScrollSizes(int /*width*/, int /*height*/) override {}
    void ScrollToX(int /*x*/) override {}
    void ScrollTo(int /*x*/, int /*y*/) override {}
    void SetTimer(int /*id*/, int /*ms*/) override {}
    void KillTimer(int /*id*/) override {}
    void RefreshPanesForCursor(int /*cursor*/) override {}
    void RefreshValueColumns(int /*cursor*/) override {}
    void InvalidatePicture() override {}
    void InvalidateOverlay() override {}
};

std::string ColourText(COLORREF colour)
{
    // A COLORREF holds red in its lowest byte, so printing the number whole would reverse the
    // channels. RGB(255, 128, 0) gives #FF8000.
    return Format("#%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// Rows of a grid built and written at a time: a wide record's grids and cursor values are never held
// whole.
constexpr int kBandRows = 16384;

// The channels' values at the cursors, over the cores as a whole record's evaluation would be.
void EvaluateChannels(const CComtradeAssay& record, std::span<CAnalogObj* const> channels,
                      const std::vector<int>& cursors)
{
    for (const int cursor : cursors) {
        std::vector<CCursorValue> values = CCursorAnalysis::Compute(channels, cursor, CCursorAnalysis::IsLong(record));
        for (size_t c = 0; c < channels.size(); ++c)
            channels[c]->SetCursorValue(cursor, std::move(values[c]));
    }
}

// What a band of a pane's grid needs of the record: its channels evaluated at the cursors the grid
// shows before the build, let go after it unless the values were there before (a view's operation
// evaluated them), so that a later cursor without a sample keeps showing what it showed.
class CBandValues {
public:
    CBandValues(const CComtradeAssay& record, std::initializer_list<int> cursors) : m_record(record), m_cursors(cursors)
    {
        const std::vector<CAnalogObj*> all = record.AnalogChannels();
        m_bKeep = !all.empty() && all.front()->HasCursorValue(1);
    }
    // The channels in rows first to last of a grid whose row r shows shown[r - 1].
    void Evaluate(const std::vector<CAnalogObj*>& shown, int first, int last)
    {
        const size_t begin = static_cast<size_t>(std::clamp(first - 1, 0, static_cast<int>(shown.size())));
        const size_t end = static_cast<size_t>(std::clamp(last, 0, static_cast<int>(shown.size())));
        m_band = std::span<CAnalogObj* const>(shown.data() + begin, end - begin);
        EvaluateChannels(m_record, m_band, m_cursors);
    }
    void Release()
    {
        if (!m_bKeep)
            for (CAnalogObj* channel : m_band)
                channel->ForgetCursorValues();
        m_band = {};
    }
    bool KeepsValues() const { return m_bKeep; }

private:
    const CComtradeAssay& m_record;
    std::vector<int> m_cursors;
    bool m_bKeep = false;
    std::span<CAnalogObj* const> m_band;
};

struct SColouredCell {
    int row;
    int col;
    COLORREF colour;
};

// A pane's grid as an object of its counts, its cells' texts, its joined blocks and its cells'
// colours, built band by band of rows: each band's cells are written and let go before the next band is
// built, and only the colours wait for the end.
template <class Builder>
void WritePaneGrid(CComtradeAssay& record, const std::string& key, std::initializer_list<int> cursors, CJsonWriter& out)
{
    out.Key(key);
    out.BeginObject();
    CBandValues values(record, cursors);
    std::vector<CAnalogObj*> shown;
    std::vector<SColouredCell> colours;
    std::vector<CGridContent::CSpan> spans;
    for (int first = 0;; first += kBandRows) {
        const int last = first + kBandRows - 1;
        CGridContent grid;
        grid.HoldRows(first, last);
        Builder builder(grid);
        if (first == 0)
            shown = builder.ShownChannels(record);
        values.Evaluate(shown, first, last);
        builder.BuildGrid(record);
        values.Release();
        if (first == 0) {
            out.Member("rows", grid.GetMaxRows());
            out.Member("cols", grid.GetMaxCols());
            out.Key("cells");
            out.BeginArray();
        }
        for (const auto& [place, cell] : grid.GetCells()) {
            if (!cell.m_strText.empty())
                out.Value(Json::array({place.second, place.first, cell.m_strText}));
            if (cell.m_crFore)
                colours.push_back({place.first, place.second, *cell.m_crFore});
        }
        spans = grid.GetSpans();
        if (last >= grid.GetMaxRows())
            break;
    }
    out.EndArray();
    out.Key("spans");
    out.BeginArray();
    for (const CGridContent::CSpan& span : spans)
        out.Value(Json::array({span.m_nCol, span.m_nRow, span.m_nCols, span.m_nRows}));
    out.EndArray();
    out.Key("textColours");
    out.BeginArray();
    for (const SColouredCell& cell : colours)
        out.Value(Json::array({cell.col, cell.row, ColourText(cell.colour)}));
    out.EndArray();
    out.EndObject();
}

// Every channel's fundamental at cursor 1, evaluated band by band when the values are not kept.
std::unordered_map<const CAnalogObj*, std::pair<double, double>> Fundamentals(CComtradeAssay& record)
{
    std::unordered_map<const CAnalogObj*, std::pair<double, double>> fundamentals;
    const std::vector<CAnalogObj*> channels = record.AnalogChannels();
    fundamentals.reserve(channels.size());
    CBandValues values(record, {1});
    for (size_t first = 0; first < channels.size(); first += kBandRows) {
        const int row = static_cast<int>(first) + 1;
        values.Evaluate(channels, row, row + kBandRows - 1);
        for (size_t c = first; c < std::min(channels.size(), first + kBandRows); ++c)
            fundamentals.emplace(channels[c], CVectorDiagrams::EvaluatedFundamental(*channels[c]));
        values.Release();
    }
    return fundamentals;
}

// The diagrams one at a time, their arrows one at a time.
void WriteVectors(const CVectorDiagrams& view, CJsonWriter& out)
{
    out.Key("vectors");
    out.BeginArray();
    for (const CVectorDiagram& diagram : view.GetDiagrams()) {
        out.BeginObject();
        out.Member("name", diagram.GetName());
        out.Member("centre", Json::array({diagram.GetCentre().x, diagram.GetCentre().y}));
        out.Member("radius", diagram.GetRadius());
        out.Key("arrows");
        out.BeginArray();
        for (const CVectorArrow& arrow : diagram.GetArrows()) {
            Json json;
            json["label"] = arrow.GetLabel();
            json["angle"] = arrow.GetAngle();
            json["length"] = arrow.GetLength();
            json["tip"] = Json::array({arrow.GetTip().x, arrow.GetTip().y});
            json["colour"] = Format("#%08X", arrow.GetArrowColor());
            out.Value(json);
        }
        out.EndArray();
        out.EndObject();
    }
    out.EndArray();
}

// The sample under a cursor as the view placed it: the first analog channel's; 0 without one.
int PlacedSample(const CComtradeAssay& record, int cursor)
{
    // The list may be empty, and front() may not be called on an empty vector.
    const std::vector<CAnalogObj*> channels = record.AnalogChannels();
    return channels.empty() ? 0 : channels.front()->GetCursorSample(cursor);
}

int ShowPanes(const PanesArgs& args)
{
    auto graph = std::make_unique<CGraphObj>();
    CComtradeAssay& record = graph->m_record;
    CTolerantLoad load(args.tolerant, args.encoding);
    if (const int status = load.LoadOrReport(record, args.path); status >= 0)
        return status;

    CPanesHost host;
    CViewController controller(*graph, host);
    controller.OnInitialUpdate();
    if (args.groupMode == 1)
        controller.ToggleGroupMode();
    if (args.primary)
        controller.SetScaleSide(EScaleSide::Primary);
    const int samples[2] = {args.cursor1.value_or(PlacedSample(record, 1)),
                            args.cursor2.value_or(PlacedSample(record, 2))};
    record.ForEachObject(EGroupFilter::Channels, [&samples](CObjGroup&, CObj& object) {
        object.SetCursorSample(1, samples[0]);
        object.SetCursorSample(2, samples[1]);
    });

    // The grids evaluate the cursors band by band as they are written; the panes read the values.
    return CCommandLine::PrintStreamed([&record, &samples](CJsonWriter& out) {
        out.BeginObject();
        out.Member("cursor1", samples[0]);
        out.Member("cursor2", samples[1]);
        WritePaneGrid<CAnalogValueGrid>(record, "analogValue", {1, 2}, out);
        WritePaneGrid<CHarmonicListGrid>(record, "harmonicPercent", {1}, out);
        WritePaneGrid<CHarmonicValGrid>(record, "harmonicMagPhase", {1}, out);
        CVectorDiagrams vectors;
        const auto fundamentals = Fundamentals(record);
        vectors.BuildDiagrams(record, [&fundamentals](const CAnalogObj& channel) {
            const auto it = fundamentals.find(&channel);
            return it != fundamentals.end() ? it->second : CVectorDiagrams::EvaluatedFundamental(channel);
        });
        WriteVectors(vectors, out);
        const CVectorDiagrams::CExtent scroll = vectors.GetScrollSize();
        out.Member("vectorScrollSize", Json::array({scroll.cx, scroll.cy}));
        const CHeaderText header = CHeaderText::Decode(record);
        out.Member("header", {{"text", header.GetText()}, {"encoding", CHeaderText::EncodingName(header.GetEncoding())}});
        out.EndObject();
    });
}

}  // namespace

void AddPanesCommand(CCommandLine& line)
{
    auto args = std::make_shared<PanesArgs>();
    CLI::App* panes = line.AddCommand("panes", [args]() { return ShowPanes(*args); });
    panes->add_option("FILE.cfg", args->path)->required();
    for (const int cursor : {1, 2}) {
        std::optional<int>& target = cursor == 1 ? args->cursor1 : args->cursor2;
        const std::string name = "--cursor" + std::to_string(cursor);
        panes
            ->add_option_function<std::string>(
                name,
                [name, &target](const std::string& text) {
                    int sample = 0;
                    if (!ReadNumber(text, sample) || sample < 0)
                        throw CLI::ValidationError(name, "takes a whole number from 0 to 2147483647, not " + text);
                    target = sample;
                })
            ->type_name("NUMBER");
    }
    panes->add_flag("--primary", args->primary);
    panes->add_flag("--tolerant", args->tolerant);
    AddEncodingOption(*panes, args->encoding);
    AddNumberOption(*panes, "--group-mode", args->groupMode, 0, 1);
}
