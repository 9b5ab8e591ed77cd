/*
 * Extracts one archive member through zipx and asks the user in a Yes/No/Cancel box whenever a
 * target file already exists.
 */
#include "RozbalZip.h"

#include "platform/widgets/DialogHooks.h"
#include "platform/ZipExtract.h"

namespace {

zipx::ReplaceAnswer askReplace(const QString& existingPath)
{
    const int answer = dialogs::MsgBox(QStringLiteral("Overwrite ") + existingPath + QStringLiteral("?"),
                                       dialogs::vbYesNoCancel, QStringLiteral("UnZip - File already exists"));
    switch (answer) {
    case dialogs::vbYes: return zipx::ReplaceAnswer::Replace;
    case dialogs::vbNo: return zipx::ReplaceAnswer::Keep;
    // Cancel, or any answer other than Yes or No, maps to KeepAll.
    default: return zipx::ReplaceAnswer::KeepAll;
    }
}

}  // namespace

qint16 Rozbal_ZIP(const QString& archivePath, const QString& memberName, const QString& targetFolder)
{
    // The int result from zipx is narrowed to 16 bits.
    return qint16(zipx::extractMember(archivePath, memberName, targetFolder, askReplace));
}
