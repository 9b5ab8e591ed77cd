/*
 * Keeps a registry-like tree in one JSON file whose top level maps each lower-cased full key path
 * to an object of values. Every call loads the whole file anew, and every change writes it back
 * whole through filereplace, so nothing is cached between calls. Each value is an object holding
 * its type, its data and its name as last written, stored under the lower-cased name. Subkeys are
 * not nested: they exist only as longer paths.
 */
#include "Registry.h"

#include "FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {

const char* rootName(RegistryStore::Root root)
{
    switch (root) {
    case RegistryStore::ClassesRoot: return "HKEY_CLASSES_ROOT";
    case RegistryStore::CurrentUser: return "HKEY_CURRENT_USER";
    case RegistryStore::LocalMachine: return "HKEY_LOCAL_MACHINE";
    case RegistryStore::Users: return "HKEY_USERS";
    }
    // Reached only for a value outside the enum.
    return "HKEY_CURRENT_USER";
}

// Full key path in one canonical form, used as the lookup name.
QString canonical(RegistryStore::Root root, const QString& key)
{
    QStringList parts{QString::fromLatin1(rootName(root))};
    for (const QString& p : key.split(QLatin1Char('\\'), Qt::SkipEmptyParts))
        parts << p.trimmed();
    return parts.join(QLatin1Char('\\')).toLower();
}

QJsonObject load(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file, or text that is not a JSON object, reads as no keys.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

bool save(const QString& path, const QJsonObject& keys)
{
    // The folder is created first, so a first save to a fresh path can succeed.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return filereplace::replaceContent(path, QJsonDocument(keys).toJson());
}

}  // namespace

RegistryStore::RegistryStore(QString filePath) : filePath_(std::move(filePath)) {}

QString RegistryStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Revize/registry.json");
}

bool RegistryStore::keyExists(Root root, const QString& key) const
{
    return load(filePath_).contains(canonical(root, key));
}

bool RegistryStore::createKey(Root root, const QString& key)
{
    QJsonObject keys = load(filePath_);
    const QString name = canonical(root, key);
    // An existing key counts as created, and the file is not written.
    if (keys.contains(name))
        return true;
    keys.insert(name, QJsonObject());
    return save(filePath_, keys);
}

bool RegistryStore::deleteKey(Root root, const QString& key)
{
    QJsonObject keys = load(filePath_);
    const QString name = canonical(root, key);
    bool removed = false;
    for (const QString& k : keys.keys()) {
        // The backslash keeps a sibling such as "...\softwarex" from matching the key
        // "...\software".
        if (k == name || k.startsWith(name + QLatin1Char('\\'))) {
            keys.remove(k);
            removed = true;
        }
    }
    // When nothing matched, the result is true and the file is not written.
    return !removed || save(filePath_, keys);
}

std::optional<QVariant> RegistryStore::value(Root root, const QString& key, const QString& name) const
{
    const QJsonObject values = load(filePath_).value(canonical(root, key)).toObject();
    const auto it = values.find(name.toLower());
    if (it == values.end())
        return std::nullopt;
    const QJsonObject v = it->toObject();
    // DWORDs are kept as JSON numbers and come back as quint32; every other type reads as a
    // string.
    if (v.value(QStringLiteral("type")).toString() == QLatin1String("dword"))
        return QVariant(quint32(v.value(QStringLiteral("data")).toDouble()));
    return QVariant(v.value(QStringLiteral("data")).toString());
}

bool RegistryStore::setValue(Root root, const QString& key, const QString& name, const QVariant& data)
{
    QJsonObject keys = load(filePath_);
    const QString k = canonical(root, key);
    QJsonObject values = keys.value(k).toObject();
    QJsonObject v;
    if (data.typeId() == QMetaType::UInt) {
        v.insert(QStringLiteral("type"), QStringLiteral("dword"));
        v.insert(QStringLiteral("data"), double(data.toUInt()));
    } else {
        v.insert(QStringLiteral("type"), QStringLiteral("sz"));
        v.insert(QStringLiteral("data"), data.toString());
    }
    // The name is kept as given so valueNames can return its letter case, while the lookup key is
    // the lower-cased form, so setting "Path" after "PATH" replaces it.
    v.insert(QStringLiteral("name"), name);
    values.insert(name.toLower(), v);
    keys.insert(k, values);
    return save(filePath_, keys);
}

bool RegistryStore::setString(Root root, const QString& key, const QString& name, const QString& data)
{
    return setValue(root, key, name, QVariant(data));
}

bool RegistryStore::setDword(Root root, const QString& key, const QString& name, quint32 data)
{
    return setValue(root, key, name, QVariant(data));
}

bool RegistryStore::deleteValue(Root root, const QString& key, const QString& name)
{
    QJsonObject keys = load(filePath_);
    const QString k = canonical(root, key);
    QJsonObject values = keys.value(k).toObject();
    if (!values.contains(name.toLower()))
        return false;
    values.remove(name.toLower());
    keys.insert(k, values);
    return save(filePath_, keys);
}

QStringList RegistryStore::valueNames(Root root, const QString& key) const
{
    QStringList names;
    const QJsonObject values = load(filePath_).value(canonical(root, key)).toObject();
    for (const QJsonValue& v : values)
        names << v.toObject().value(QStringLiteral("name")).toString();
    return names;
}

QStringList RegistryStore::subKeys(Root root, const QString& key) const
{
    // Only the first part below the key is listed, each once: stored keys a\b\c and a\d under a
    // give b and d, even when a\b itself was never created.
    const QString prefix = canonical(root, key) + QLatin1Char('\\');
    QStringList names;
    for (const QString& k : load(filePath_).keys()) {
        if (k.startsWith(prefix)) {
            const QString child = k.mid(prefix.size()).section(QLatin1Char('\\'), 0, 0);
            if (!names.contains(child))
                names << child;
        }
    }
    return names;
}
