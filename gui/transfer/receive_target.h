#pragma once

#include <QString>
#include <cstddef>
#include <filesystem>
#include <optional>

namespace kx {

class Workbench;

// Asks for the file a reception writes: the save dialog, then the overwrite
// question for a file that exists. The document open in the editor is
// refused and the dialog asked again: the reception would empty it at once
// while the editor still showed the old text as saved, so closing the
// program would lose the source. Nothing when the user cancels.
std::optional<QString> chooseReceiveFile(Workbench& form);

// Whether `chosen` names the file `document` (empty: a new document), by
// canonical path, so another spelling of the same file is caught too.
bool isOpenDocument(const QString& chosen, const std::filesystem::path& document);

// The name the dialog proposes in `folder`: the document's base name with
// "_empfangen" ("_received" in English) and its extension, or
// "empfangen.txt" ("received.txt") for a new document; "_2", "_3" ... before
// the extension while the name is taken.
QString freshReceiveName(const QString& folder, const std::filesystem::path& document, bool german);

// The status text when a reception into the editor ends, where no file was
// saved: how many bytes came.
QString receptionEndedText(std::size_t count, bool german);

} // namespace kx
