/*
 * Checks RegistryStore, which keeps registry-like keys and typed values under roots such as
 * LocalMachine in a JSON file. A second store opened on the same file sees what the first wrote.
 * Key and value names compare without regard to case, and key names are listed back in lower case.
 */
#include "platform/Registry.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(Registry, ValuesAreTypedAndNamesIgnoreCase)
{
    TempFolder folder;
    RegistryStore reg(folder.file(QStringLiteral("reg.json")));
    const QString run = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    reg.setString(RegistryStore::LocalMachine, run, QStringLiteral("Kalmiset"), QStringLiteral("/opt/Kalmiset"));
    reg.setDword(RegistryStore::LocalMachine, run, QStringLiteral("Count"), 7);

    RegistryStore again(folder.file(QStringLiteral("reg.json")));
    // A fresh store on the same file reads what the first stored; the key in upper case and the
    // name in lower case still match.
    EXPECT_EQ(again.value(RegistryStore::LocalMachine, run.toUpper(), QStringLiteral("kalmiset"))->toString(),
              QStringLiteral("/opt/Kalmiset"));
    EXPECT_EQ(again.value(RegistryStore::LocalMachine, run, QStringLiteral("Count"))->toUInt(), 7u);
    EXPECT_FALSE(again.value(RegistryStore::CurrentUser, run, QStringLiteral("Kalmiset")).has_value());
    // Leading and trailing backslashes do not change which key is meant.
    EXPECT_TRUE(again.keyExists(RegistryStore::LocalMachine, QStringLiteral("\\") + run + QStringLiteral("\\")));
}

TEST(Registry, DeleteValueAndKeyWithSubkeys)
{
    TempFolder folder;
    RegistryStore reg(folder.file(QStringLiteral("reg.json")));
    reg.setString(RegistryStore::LocalMachine, QStringLiteral("Software\\Engine\\Setup"), QStringLiteral("Path"), QStringLiteral("x"));
    reg.setString(RegistryStore::LocalMachine, QStringLiteral("Software\\Engine"), QStringLiteral("Version"), QStringLiteral("8"));
    // Software lists its subkey in lower case, though it was written as Engine.
    EXPECT_EQ(reg.subKeys(RegistryStore::LocalMachine, QStringLiteral("Software")), QStringList{QStringLiteral("engine")});
    EXPECT_TRUE(reg.deleteValue(RegistryStore::LocalMachine, QStringLiteral("Software\\Engine"), QStringLiteral("version")));
    // Deleting a value that is already gone returns false.
    EXPECT_FALSE(reg.deleteValue(RegistryStore::LocalMachine, QStringLiteral("Software\\Engine"), QStringLiteral("version")));
    // Deleting a key also removes its subkeys, here Setup.
    EXPECT_TRUE(reg.deleteKey(RegistryStore::LocalMachine, QStringLiteral("Software\\Engine")));
    EXPECT_FALSE(reg.keyExists(RegistryStore::LocalMachine, QStringLiteral("Software\\Engine\\Setup")));
}

}  // namespace
