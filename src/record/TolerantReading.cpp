// The tolerant reading: configurations the strict steps refuse, and single-file records.
#include "record/TolerantReading.h"

#include "record/ComtradeAssay.h"

#include "platform/Format.h"
#include "platform/NumberText.h"
#include "record/CffFile.h"
#include "record/TolerantConfig.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

// A header section kept as the header file would be: whole lines within the limit, then the note.
void KeepHeader(CComtradeAssay& record, const std::string& text)
{
    std::vector<char> bytes(text.begin(), text.end());
    if (bytes.size() > CComtradeAssay::kMaxHeaderBytes) {
        const auto kept = bytes.begin() + static_cast<std::ptrdiff_t>(CComtradeAssay::kMaxHeaderBytes);
        const auto lastBreak = std::find(std::make_reverse_iterator(kept), bytes.rend(), '\n');
        bytes.erase(lastBreak == bytes.rend() ? kept : lastBreak.base(), bytes.end());
        if (!bytes.empty() && bytes.back() != '\n')
            bytes.push_back('\n');
        const char* note = CComtradeAssay::kHeaderCutNote;
        bytes.insert(bytes.end(), note, note + std::strlen(note));
    }
    record.m_nHdrLen = static_cast<int>(bytes.size());
    bytes.push_back('\0');
    record.m_pHdrText = std::move(bytes);
}

// Whether a .cff's data section holds text: its own line says so, or else the configuration's type.
bool IsCffDataText(const CCffFile& cff, const SConfigExtras& extras)
{
    if (cff.DatType() == "ASCII")
        return true;
    if (cff.DatType().rfind("BINARY", 0) == 0 || cff.DatType() == "FLOAT32")
        return false;
    return extras.dataType == EDataType::Ascii;
}

}  // namespace

int CTolerantReading::ReadCffData(const std::vector<char>& dat, bool text, CRepairList& repairs)
{
    // The section's own line decides how its bytes are read; a configuration that says otherwise is
    // noted (FLOAT32 values may come as text with fractions).
    const bool floatText = text && m_record.m_configExtras.dataType == EDataType::Float32;
    if (text != (m_record.m_nFileType == 1) && !floatText)
        repairs.Add(0, "data section of another type than the configuration's", m_record.GetFileTypeText(),
                    text ? "read as ASCII" : "read as BINARY");
    m_record.m_nFileType = text ? 1 : 2;
    if (!text)
        return m_record.DecodeBinaryData(dat.data(), dat.size());
    const int code = m_record.DecodeAsciiData(dat.data(), dat.size());
    // A trim writes such values' text as it was.
    if (code == 0 && m_record.HasFractionalValues())
        m_record.KeepAsciiData(dat);
    return code;
}

bool CTolerantReading::IsCffPath(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".cff";
}

void CTolerantReading::NoteShortData(CRepairList& repairs) const
{
    const int read = m_record.Timeline().GetCount();
    if (m_record.m_nEndSamp <= 0 || read >= m_record.m_nEndSamp)
        return;
    const long long line = m_record.m_configExtras.rateCountLine > 0
                               ? m_record.m_configExtras.rateCountLine + static_cast<long long>(m_record.m_configExtras.rates.size())
                               : 0;
    repairs.Add(line, "data shorter than the samples the configuration gives", Format("%d samples", m_record.m_nEndSamp),
                Format("read the %d whole records there are", read));
}

int CTolerantReading::Load(const std::string& path, CRepairList& repairs)
{
    repairs.Clear();
    CFile file;
    if (!file.Open(path))
        return CComtradeAssay::kCannotOpen;
    m_record.Reset();
    m_record.m_configExtras = SConfigExtras{};
    m_record.m_strFileName = file.GetFileName();
    m_record.m_bTolerantData = true;
    const bool singleFile = IsCffPath(path);
    int code = 0;
    try {
        std::vector<char> bytes;
        if (file.GetLength() == 0 || (!singleFile && file.GetLength() > CComtradeAssay::kMaxConfigBytes) || !file.ReadAll(bytes) || bytes.empty())
            return 1;
        CCffFile cff;
        long long firstLine = 1;
        if (singleFile && cff.Split(bytes.data(), bytes.size())) {
            // The strict reading takes separate files only: a sound .cff is read with this one repair.
            repairs.Add(0, "one-file record", "file type sections", "read as its configuration, data and header files");
            repairs.Append(cff.Repairs());
            if (cff.Cfg().size() > static_cast<std::size_t>(CComtradeAssay::kMaxConfigBytes))
                return 1;
            m_record.m_pCfgBuf.assign(cff.Cfg().begin(), cff.Cfg().end());
            firstLine = cff.CfgFirstLine();
        } else {
            m_record.m_pCfgBuf = std::move(bytes);
        }
        m_record.m_nCfgLen = static_cast<int>(m_record.m_pCfgBuf.size());

        // The header's text shares the configuration's encoding, and helps to find it.
        if (singleFile && cff.HasHdr())
            KeepHeader(m_record, cff.Hdr());
        else if (!singleFile)
            m_record.ReadHeaderFile(file);
        m_record.ChooseTextEncoding();
        CTolerantConfig config;
        config.Read(m_record.m_pCfgBuf.data(), m_record.m_pCfgBuf.size(), firstLine, m_record.TextEncoding());
        repairs.Append(config.Repairs());
        m_record.m_configExtras = config.Extras();
        code = m_record.ParseConfigLines(config.Lines());
        // The strict steps read the multiplier of 1999 records only; a 2013 record's counts as well.
        if (code == 0 && m_record.m_dTimeMult <= 0.0 && m_record.m_configExtras.timeMult && *m_record.m_configExtras.timeMult > 0.0)
            m_record.m_dTimeMult = *m_record.m_configExtras.timeMult;
        if (code == 0) {
            if (m_record.m_configExtras.HasRateChanges())
                m_record.ApplyRateChanges();
            if (singleFile && (!cff.HasDat() || !cff.IsDatReadable() || cff.Dat().empty()))
                code = 28;  // no data, as without a data file
            else if (singleFile)
                code = ReadCffData(cff.Dat(), IsCffDataText(cff, m_record.m_configExtras), repairs);
            else {
                m_record.OpenDataFile(file);
                code = m_record.ReadData();
            }
            if (code == 0)
                NoteShortData(repairs);
        }
    } catch (const std::bad_alloc&) {
        code = CComtradeAssay::kOutOfMemory;
    } catch (const std::length_error&) {
        code = CComtradeAssay::kOutOfMemory;
    }
    repairs.Append(m_record.m_dataRepairs);
    repairs.SortByLine();
    if (code == CComtradeAssay::kOutOfMemory)
        m_record.Reset();
    if (code != 0)
        m_record.DeleteGroups();
    return code;
}
