/*
 * Keeps a power system in QSettings under a key hashed from the recorder's names. An entry has two
 * values: "recorder", the full text behind the hash, and "system", the text CSetsFile writes. Load
 * returns a system when the first matches the record and the second parses; Save writes both or
 * removes the entry.
 */
#include "shell/PhaseSetStore.h"

#include "model/AnalogObj.h"
#include "power/SetsFile.h"
#include "record/ComtradeAssay.h"
#include "shell/OndalisApp.h"

#include <QCryptographicHash>
#include <QSettings>

#include <string>
#include <vector>

namespace {

std::vector<std::string> ChannelNames(const CComtradeAssay& record)
{
    std::vector<std::string> names;
    for (const CAnalogObj* channel : record.AnalogChannels())
        names.push_back(channel->GetName());
    return names;
}

// Station, device and channel names, one a line: what tells one recorder from another.
QString RecorderText(const CComtradeAssay& record)
{
    std::string text = record.m_strStationName + "\n" + record.m_strRecDevId;
    for (const std::string& name : ChannelNames(record))
        text += "\n" + name;
    return QString::fromStdString(text);
}

}  // namespace

QString CPhaseSetStore::RecorderKey(const CComtradeAssay& record)
{
    // Names may hold anything, slashes included; the digest makes a key QSettings keeps as it is.
    const QByteArray digest = QCryptographicHash::hash(RecorderText(record).toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("PhaseSets/") + QString::fromLatin1(digest.toHex());
}

std::optional<CPowerSystem> CPhaseSetStore::Load(const CComtradeAssay& record)
{
    const std::unique_ptr<QSettings> settings = COndalisApp::Settings();
    const QString key = RecorderKey(record);
    // The full text is compared, not just its digest. A missing entry reads as an empty string,
    // which cannot match because RecorderText has at least one line break.
    if (settings->value(key + QStringLiteral("/recorder")).toString() != RecorderText(record))
        return std::nullopt;
    const std::string text = settings->value(key + QStringLiteral("/system")).toString().toStdString();
    CPowerSystem system;
    std::string error;
    // Kept text that no longer parses counts as nothing kept; the reason in error is dropped.
    if (!CSetsFile::Parse(text, ChannelNames(record), system, error))
        return std::nullopt;
    return system;
}

void CPhaseSetStore::Save(const CComtradeAssay& record, const CPowerSystem& system, const CPowerSystem& found)
{
    const std::unique_ptr<QSettings> settings = COndalisApp::Settings();
    const QString key = RecorderKey(record);
    const std::vector<std::string> names = ChannelNames(record);
    const std::string text = CSetsFile::Write(system, names);
    // Both systems are compared as written text with the same names, so a difference that Write
    // does not put in the text does not count.
    if (text == CSetsFile::Write(found, names)) {
        // Removing the group key takes both values under it.
        settings->remove(key);
        return;
    }
    settings->setValue(key + QStringLiteral("/recorder"), RecorderText(record));
    settings->setValue(key + QStringLiteral("/system"), QString::fromStdString(text));
}
