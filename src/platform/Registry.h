#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// A small registry of our own, kept in one file: roots, key paths separated by "\",
// string and 32-bit values. Names are compared without regard to case. Never the real system.
class RegistryStore {
public:
    enum Root { ClassesRoot, CurrentUser, LocalMachine, Users };

    explicit RegistryStore(QString filePath);
    static QString defaultPath();

    bool keyExists(Root root, const QString& key) const;
    void createKey(Root root, const QString& key);
    bool deleteKey(Root root, const QString& key);  // with its subkeys

    std::optional<QVariant> value(Root root, const QString& key, const QString& name) const;
    void setString(Root root, const QString& key, const QString& name, const QString& data);
    void setDword(Root root, const QString& key, const QString& name, quint32 data);
    bool deleteValue(Root root, const QString& key, const QString& name);

    QStringList valueNames(Root root, const QString& key) const;
    QStringList subKeys(Root root, const QString& key) const;

private:
    void setValue(Root root, const QString& key, const QString& name, const QVariant& data);
    QString filePath_;
};
