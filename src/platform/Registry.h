#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// A small registry of our own, kept in one file: roots, key paths separated by "\",
// string and 32-bit values. Names are compared without regard to case. Never the real system.
// Every change reports whether it reached the file (a file marked read-only is never written).
class RegistryStore {
public:
    enum Root { ClassesRoot, CurrentUser, LocalMachine, Users };

    explicit RegistryStore(QString filePath);
    static QString defaultPath();

    bool keyExists(Root root, const QString& key) const;
    bool createKey(Root root, const QString& key);
    // Removes the key with its subkeys; true when none of them exists afterwards.
    bool deleteKey(Root root, const QString& key);

    std::optional<QVariant> value(Root root, const QString& key, const QString& name) const;
    bool setString(Root root, const QString& key, const QString& name, const QString& data);
    bool setDword(Root root, const QString& key, const QString& name, quint32 data);
    bool deleteValue(Root root, const QString& key, const QString& name);  // false also when absent

    QStringList valueNames(Root root, const QString& key) const;
    QStringList subKeys(Root root, const QString& key) const;

private:
    bool setValue(Root root, const QString& key, const QString& name, const QVariant& data);
    QString filePath_;
};
