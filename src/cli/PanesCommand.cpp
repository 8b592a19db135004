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

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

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
    return Format("#%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// The grid as an object of its counts, its cells' texts, its joined blocks and its cells' colours, the
// cells one at a time.
void WriteGrid(const CGridContent& grid, CJsonWriter& out)
{
    out.BeginObject();
    out.Member("rows", grid.GetMaxRows());
    out.Member("cols", grid.GetMaxCols());
    out.Key("cells");
    out.BeginArray();
    for (const auto& [place, cell] : grid.GetCells())
        if (!cell.m_strText.empty())
            out.Value(Json::array({place.second, place.first, cell.m_strText}));
    out.EndArray();
    out.Key("spans");
    out.BeginArray();
    for (const CGridContent::CSpan& span : grid.GetSpans())
        out.Value(Json::array({span.m_nCol, span.m_nRow, span.m_nCols, span.m_nRows}));
    out.EndArray();
    out.Key("textColours");
    out.BeginArray();
    for (const auto& [place, cell] : grid.GetCells())
        if (cell.m_crFore)
            out.Value(Json::array({place.second, place.first, ColourText(*cell.m_crFore)}));
    out.EndArray();
    out.EndObject();
}

// A pane's grid built, written and let go before the next one is built.
template <class Builder>
void WritePaneGrid(CComtradeAssay& record, const std::string& key, CJsonWriter& out)
{
    CGridContent grid;
    Builder(grid).BuildGrid(record);
    out.Key(key);
    WriteGrid(grid, out);
}

Json Vectors(const CVectorDiagrams& view)
{
    Json diagrams = Json::array();
    for (const CVectorDiagram& diagram : view.GetDiagrams()) {
        Json arrows = Json::array();
        for (const CVectorArrow& arrow : diagram.GetArrows()) {
            Json json;
            json["label"] = arrow.GetLabel();
            json["angle"] = arrow.GetAngle();
            json["length"] = arrow.GetLength();
            json["tip"] = Json::array({arrow.GetTip().x, arrow.GetTip().y});
            json["colour"] = Format("#%08X", arrow.GetArrowColor());
            arrows.push_back(std::move(json));
        }
        Json json;
        json["name"] = diagram.GetName();
        json["centre"] = Json::array({diagram.GetCentre().x, diagram.GetCentre().y});
        json["radius"] = diagram.GetRadius();
        json["arrows"] = std::move(arrows);
        diagrams.push_back(std::move(json));
    }
    return diagrams;
}

// The sample under a cursor as the view placed it: the first analog channel's; 0 without one.
int PlacedSample(const CComtradeAssay& record, int cursor)
{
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

    // Both cursors evaluated once, over the cores for a large record; the panes read the values.
    for (const int cursor : {1, 2})
        CCursorAnalysis::Evaluate(record, cursor);
    return CCommandLine::PrintStreamed([&record, &samples](CJsonWriter& out) {
        out.BeginObject();
        out.Member("cursor1", samples[0]);
        out.Member("cursor2", samples[1]);
        WritePaneGrid<CAnalogValueGrid>(record, "analogValue", out);
        WritePaneGrid<CHarmonicListGrid>(record, "harmonicPercent", out);
        WritePaneGrid<CHarmonicValGrid>(record, "harmonicMagPhase", out);
        CVectorDiagrams vectors;
        vectors.BuildDiagrams(record);
        out.Member("vectors", Vectors(vectors));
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
