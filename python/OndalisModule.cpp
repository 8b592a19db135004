// The ondalis Python module: records read by the C++ reader into numpy arrays.
#include "PythonRecord.h"
#include "RecordLoadFailure.h"

#include "model/AnalogObj.h"
#include "model/DigitalObj.h"
#include "platform/ParallelLimit.h"
#include "record/ComtradeAssay.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>

namespace py = pybind11;

namespace {

using RecordPtr = std::shared_ptr<CPythonRecord>;

// A str, bytes or os.PathLike as the bytes the system takes, as open() reads it.
std::string FsPath(const py::handle& path)
{
    // os.fsencode also raises TypeError for objects that are not paths. It is a Python call, so
    // the interpreter's lock must be held.
    const std::string bytes = py::module_::import("os").attr("fsencode")(path).cast<std::string>();
    // A C path ends at its first null byte, so "rec\0.cfg" would otherwise name the file "rec".
    if (bytes.find('\0') != std::string::npos)
        throw py::value_error("embedded null byte in path");
    return bytes;
}

py::object FromJson(const nlohmann::ordered_json& json)
{
    // Bytes that are not valid UTF-8 become replacement characters instead of making dump throw.
    // Numbers that are not finite are dumped as null and so reach Python as None.
    return py::module_::import("json").attr("loads")(
        json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

py::object FromJsonText(const std::string& text)
{
    // Passed as bytes, so that json does the decoding and no str has to be made first.
    return py::module_::import("json").attr("loads")(py::bytes(text));
}

// Clamped fields may name a day past the month's end (31 February): counted on from the month's first day.
py::object DateTime(const CComtradeTime& t)
{
    const py::module_ datetime = py::module_::import("datetime");
    // datetime refuses a day outside its month, while a timedelta carries over: 31 February 2001
    // is 1 February plus 30 days, 3 March. An hour of 24 or a second of 60 carries over in the
    // same way.
    const py::object first = datetime.attr("datetime")(t.m_nYear, t.m_nMonth, 1);
    return first + datetime.attr("timedelta")(py::arg("days") = t.m_nDay - 1, py::arg("hours") = t.m_nHour,
                                              py::arg("minutes") = t.m_nMinute, py::arg("seconds") = t.m_dSecond);
}

int SampleArgument(long long sample)
{
    // The argument arrives as a long long, so that 2147483648 gets this message instead of
    // wrapping in the cast to int below.
    if (sample < 0 || sample > INT_MAX)
        throw py::value_error("sample takes a whole number from 0 to 2147483647, not " + std::to_string(sample));
    return static_cast<int>(sample);
}

bool PrimaryArgument(const CPythonRecord& r, const std::optional<bool>& primary)
{
    // None means the choice made at load; an explicit False still overrides a record loaded with
    // primary=True.
    return primary.value_or(r.Primary());
}

// A read-only view of a channel's stored samples, kept alive by the Record that owns them.
template <typename T>
py::array View(const T* data, std::size_t n, const py::object& owner)
{
    // Giving an owner makes numpy refer to the samples without copying them and hold a reference
    // to that object. For no samples the pointer is null, and numpy makes an empty array of its
    // own.
    py::array view(py::dtype::of<T>(), {n}, {sizeof(T)}, n == 0 ? nullptr : data, owner);
    // An array over foreign memory starts out writable here; without this, Python code could
    // change the record's own samples.
    view.attr("setflags")(py::arg("write") = false);
    return view;
}

// Takes the Python object and not the C++ record, because each view needs that object as its
// owner. A channel's storage has one of three element types, so the arrays may differ in dtype and
// go into a list instead of one matrix.
py::list RawViews(const py::object& self)
{
    const CPythonRecord& r = self.cast<const CPythonRecord&>();
    py::list out;
    for (const CAnalogObj* ch : r.Record().AnalogChannels()) {
        const CSampleArray<std::int16_t>& raw = ch->GetRawArray();
        const std::size_t n = static_cast<std::size_t>(raw.GetSize());
        if (raw.IsFloat())
            out.append(View(raw.FloatData(), n, self));
        else if (raw.IsWide())
            out.append(View(raw.WideData(), n, self));
        else
            out.append(View(raw.NarrowData(), n, self));
    }
    return out;
}

py::array_t<double> Analog(const CPythonRecord& r, bool primary)
{
    const std::size_t channels = r.Record().AnalogChannels().size();
    // numpy does not clear this memory, so FillAnalog has to write every element, one row of
    // samples per channel. A record of 3 channels and 36 samples gives the shape (3, 36).
    py::array_t<double> out({channels, static_cast<std::size_t>(r.SampleCount())});
    double* data = out.mutable_data();
    {
        // The pointer is taken before the lock is released, and no Python object may be touched
        // until the scope ends. Nobody else can see the array yet, so filling it without the lock
        // does not race with other Python threads.
        py::gil_scoped_release release;
        r.FillAnalog(primary, data);
    }
    return out;
}

py::array_t<std::uint8_t> Status(const CPythonRecord& r)
{
    const std::size_t channels = r.Record().DigitalChannels().size();
    py::array_t<std::uint8_t> out({channels, static_cast<std::size_t>(r.SampleCount())});
    std::uint8_t* data = out.mutable_data();
    {
        // The same order as in Analog: array and pointer first, then the fill without the lock.
        py::gil_scoped_release release;
        r.FillStatus(data);
    }
    return out;
}

py::array_t<std::int64_t> SampleNumbers(const CPythonRecord& r)
{
    py::array_t<std::int64_t> out(static_cast<std::size_t>(r.SampleCount()));
    r.FillSampleNumbers(out.mutable_data());
    return out;
}

py::array_t<double> Times(const CPythonRecord& r)
{
    py::array_t<double> out(static_cast<std::size_t>(r.SampleCount()));
    r.FillTimes(out.mutable_data());
    return out;
}

// A template because analog and status channels are held as pointers to different types; the order
// of the list is that of the vector.
template <typename Channel>
py::list Names(const std::vector<Channel*>& channels)
{
    py::list out;
    for (const Channel* ch : channels)
        out.append(py::str(ch->GetName()));
    return out;
}

py::list Units(const CPythonRecord& r)
{
    py::list out;
    for (const CAnalogObj* ch : r.Record().AnalogChannels())
        out.append(py::str(ch->GetUnit()));
    return out;
}

// The sets file's text: a dict as JSON, else the file the path names.
std::optional<std::string> SetsText(const py::object& sets)
{
    // No sets at all is kept apart from an empty text, so the callee can tell the two cases from
    // each other.
    if (sets.is_none())
        return std::nullopt;
    if (py::isinstance<py::dict>(sets))
        return py::module_::import("json").attr("dumps")(sets).cast<std::string>();
    // Opened through Python, so a missing file raises the usual OSError with its own message.
    // Binary mode hands the bytes over undecoded.
    const py::object file = py::module_::import("builtins").attr("open")(py::bytes(FsPath(sets)), "rb");
    const py::object text = file.attr("read")();
    file.attr("close")();
    return text.cast<std::string>();
}

// "R1,X1,R0,X0[,KM]" as given, or made from a sequence of numbers.
std::string LineText(const py::object& line)
{
    // None gives an empty text, and so does an empty sequence.
    if (line.is_none())
        return {};
    if (py::isinstance<py::str>(line))
        return line.cast<std::string>();
    std::string text;
    for (const py::handle value : line) {
        text += text.empty() ? "" : ",";
        // float() accepts ints and numpy numbers alike, and repr gives the shortest text that
        // reads back to the same value, with a point in any locale: (0.5, 5, 1.5, 15) becomes
        // "0.5,5.0,1.5,15.0".
        text += py::repr(py::float_(py::reinterpret_borrow<py::object>(value))).cast<std::string>();
    }
    return text;
}

py::object Measure(CPythonRecord& r, long long sample, const std::optional<bool>& primary, const py::object& sets,
                   const py::object& line, const std::optional<long long>& prefault)
{
    const std::optional<int> prefaultSample =
        prefault ? std::optional<int>(SampleArgument(*prefault)) : std::optional<int>();
    // The record reports a bad argument as std::invalid_argument; it is turned into ValueError
    // here with its text kept. Errors raised by the helpers in the call, such as a sets file that
    // cannot be opened, are of other types and pass through unchanged.
    try {
        return FromJson(
            r.Measure(SampleArgument(sample), PrimaryArgument(r, primary), SetsText(sets), LineText(line), prefaultSample));
    } catch (const std::invalid_argument& e) {
        throw py::value_error(e.what());
    }
}

RecordPtr Load(const py::object& path, bool tolerant, const std::optional<std::string>& encoding, bool primary,
               int threads)
{
    // Checked before the cast to std::size_t below, which would turn -1 into a huge number.
    if (threads < 0)
        throw py::value_error("threads takes 0 (all cores) or a number from 1 up, not " + std::to_string(threads));
    CPythonRecord::SOptions options;
    options.tolerant = tolerant;
    options.encoding = encoding.value_or(std::string());
    options.primary = primary;
    // Everything that calls Python must come before the release on the next line; from there on
    // the function works on C++ values alone.
    const std::string bytes = FsPath(path);
    py::gil_scoped_release release;
    // Records read side by side each read on their own thread: threads within each would only contend.
    std::optional<CParallelLimit> limit;
    // The limit is an optional so that it outlives this if and holds until the function returns.
    // With threads at 0 none is set.
    if (threads > 0)
        limit.emplace(static_cast<std::size_t>(threads));
    try {
        return std::make_shared<CPythonRecord>(bytes, options);
    } catch (const std::invalid_argument& e) {
        // Throwing py::value_error without the lock is allowed: it is a plain C++ exception that
        // pybind11 turns into ValueError later, after unwinding has taken the lock back.
        throw py::value_error(e.what());
    }
}

std::string Repr(const CPythonRecord& r)
{
    return "<ondalis.Record '" + r.Path() + "': " + std::to_string(r.Record().AnalogChannels().size()) + " analog, " +
           std::to_string(r.Record().DigitalChannels().size()) + " status, " + std::to_string(r.SampleCount()) +
           " samples>";
}

// The module's LoadError type; made once, when the module is imported, and left to live as long as the
// interpreter (its destructor would run after the interpreter is gone).
py::exception<CRecordLoadFailure>*& LoadErrorType()
{
    // Returned by reference, so RegisterLoadError can store the type in it and
    // TranslateLoadFailure can read it; null until the first has run.
    static py::exception<CRecordLoadFailure>* type = nullptr;
    return type;
}

void TranslateLoadFailure(std::exception_ptr p)
{
    try {
        if (p)
            std::rethrow_exception(p);
    } catch (const CRecordLoadFailure& e) {
        const py::object type = py::reinterpret_borrow<py::object>(*LoadErrorType());
        // The type is called to make an instance, because the attributes belong to this one
        // failure and not to the class. PyErr_SetObject then raises that very instance.
        py::object error = type(py::str(e.what()));
        error.attr("code") = e.m_nCode;
        error.attr("meaning") = e.m_strMeaning;
        // Bytes, as a path need not be valid in any text encoding.
        error.attr("path") = py::bytes(e.m_strPath);
        const py::object details = FromJsonText(e.m_strDetails);
        error.attr("details") = details;
        // Details without a "repairs" entry give an empty list, so Python code can loop over the
        // attribute without a check.
        error.attr("repairs") = details.attr("get")("repairs", py::list());
        PyErr_SetObject(type.ptr(), error.ptr());
    }
}

void RegisterLoadError(py::module_& m)
{
    // The type must exist before the translator is registered, since the translator dereferences
    // it.
    LoadErrorType() = new py::exception<CRecordLoadFailure>(m, "LoadError");
    LoadErrorType()->doc() = "A record that cannot be read. Attributes: code (the load's code, as ondalis-cli gives "
                             "it), meaning, path (bytes), details (the failure as ondalis-cli prints it, a dict) "
                             "and repairs.";
    py::register_exception_translator(&TranslateLoadFailure);
}

void RegisterRecord(py::module_& m)
{
    // The shared_ptr holder matches what Load returns, so the Python object takes over that
    // pointer without copying the record.
    py::class_<CPythonRecord, RecordPtr> record(m, "Record",
                                                "A loaded record. Arrays are made from the record on each access, "
                                                "except raw, whose arrays are views of its storage.");
    record.def_property_readonly(
        "info", [](const CPythonRecord& r) { return FromJsonText(r.InfoText()); },
        "The dict `ondalis-cli info` prints (with --tolerant's fields when loaded with tolerant=True).");
    record.def_property_readonly(
        "analog_names", [](const CPythonRecord& r) { return Names(r.Record().AnalogChannels()); },
        "Analog channel names in configuration order.");
    record.def_property_readonly(
        "status_names", [](const CPythonRecord& r) { return Names(r.Record().DigitalChannels()); },
        "Status channel names in configuration order.");
    record.def_property_readonly("units", &Units, "The analog channels' units.");
    // Always follows the load's choice; the functions that take a primary argument can differ from
    // it call by call.
    record.def_property_readonly(
        "analog", [](const CPythonRecord& r) { return Analog(r, r.Primary()); },
        "float64 array, channels x samples: a x raw + b, secondary values unless loaded with primary=True "
        "(the values `ondalis-cli export` writes; NaN where a value is missing). A new array on each access.");
    record.def_property_readonly(
        "raw", &RawViews,
        "One read-only array per analog channel in its stored type (int16, int32, or float32 for floating-point "
        "data and values read exactly), a view of the record's memory that keeps the record alive.");
    record.def_property_readonly("status", &Status, "uint8 array, status channels x samples. A new array on each access.");
    record.def_property_readonly("sample_numbers", &SampleNumbers, "int64 array: each sample's number as written.");
    record.def_property_readonly(
        "time", &Times,
        "float64 array: seconds from the first sample, by the rule of the CSV export (from the sampling rates "
        "where the configuration gives one, else from the time stamps); NaN where the record gives no time.");
    record.def_property_readonly(
        "rate", [](const CPythonRecord& r) { return r.Record().m_dSampRate; }, "Samples per second (0 when none).");
    record.def_property_readonly(
        "frequency", [](const CPythonRecord& r) { return r.Record().m_nLineFreq; }, "The line frequency in Hz.");
    record.def_property_readonly(
        "start", [](const CPythonRecord& r) { return DateTime(r.Record().m_tmFirst); },
        "datetime of the first sample (to the microsecond).");
    record.def_property_readonly(
        "trigger", [](const CPythonRecord& r) { return DateTime(r.Record().m_tmTrigger); }, "datetime of the trigger.");
    record.def_property_readonly("repairs", &CPythonRecord::RepairTexts,
                                 "What the reading repaired, one text each (texts with undecodable bytes too).");
    record.def_property_readonly("encoding", &CPythonRecord::EncodingName, "The encoding the texts were read in.");
    record.def_property_readonly(
        "path", [](const CPythonRecord& r) { return py::bytes(r.Path()); }, "The configuration's path, as bytes.");
    record.def_property_readonly("primary", &CPythonRecord::Primary, "Whether analog holds primary values.");
    // The record is taken by non-const reference, as for measure, whereas summary takes it const.
    // A sample outside the int range is refused before Analyse is called.
    record.def(
        "analyse",
        [](CPythonRecord& r, long long sample, const std::optional<bool>& primary) {
            return FromJson(r.Analyse(SampleArgument(sample), PrimaryArgument(r, primary)));
        },
        py::arg("sample"), py::arg("primary") = py::none(),
        "What `ondalis-cli analyse --sample S` prints: one dict per analog channel. primary defaults to the load's.");
    record.def("measure", &Measure, py::arg("sample"), py::arg("primary") = py::none(), py::arg("sets") = py::none(),
               py::arg("line") = py::none(), py::arg("prefault") = py::none(),
               "What `ondalis-cli measure --sample S` prints, as a dict. sets: a sets file's path or its dict; "
               "line: 'R1,X1,R0,X0[,KM]' or a sequence of those numbers; prefault: a sample number.");
    record.def(
        "summary",
        [](const CPythonRecord& r, const py::object& sets, const py::object& line) {
            // The same translation as in Measure: a bad sets or line text raises ValueError with
            // the record's message.
            try {
                return FromJson(r.Summary(SetsText(sets), LineText(line)));
            } catch (const std::invalid_argument& e) {
                throw py::value_error(e.what());
            }
        },
        py::arg("sets") = py::none(), py::arg("line") = py::none(),
        "What `ondalis-cli summary` prints, as a dict: inception, fault type, clearing, peaks, sags, place, "
        "events and reclosings. sets and line as measure takes them.");
    record.def("__repr__", &Repr);
}

}  // namespace

// The name must match the built extension's file name, as Python looks for an init function made
// from it.
PYBIND11_MODULE(_ondalis, m)
{
    m.doc() = "COMTRADE records read by Ondalis's reader into numpy arrays.";
    RegisterLoadError(m);
    // Registered before load is defined, so that load's generated signature shows the Python name
    // Record and not the C++ type.
    RegisterRecord(m);
    m.def("load", &Load, py::arg("path"), py::arg("tolerant") = false, py::arg("encoding") = py::none(),
          py::arg("primary") = false, py::arg("threads") = 0,
          "Reads a record (its .cfg, or a .cff with tolerant=True): the strict reading, then the tolerant one when "
          "tolerant=True and the strict one fails. path: str, bytes or os.PathLike. Raises LoadError when it cannot "
          "be read, MemoryError when it does not fit in memory, ValueError for an unknown encoding. The interpreter's "
          "lock is released while reading. threads: how many threads the reading uses, 0 for all cores.");
}
