#pragma once

// Every command picture the program shows comes from here, so that the tool
// bar, the menus and the debugger read as one set. Standard commands take the
// desktop theme's picture where the theme has one; everything else, and every
// standard command on a desktop without an icon theme, uses the program's own
// drawings. Those are drawn in one ink colour that follows the palette (dark
// ink on a light window, light ink on a dark one) plus at most one accent.

#include <QIcon>
#include <QString>
#include <QStringList>

namespace kx {

enum class CommandIcon {
    NewFile,
    OpenFile,
    SaveFile,
    Print,
    Font,
    Language,
    Undo,
    Find,
    Replace,
    Help,
    Assemble,
    DisassembleListing,
    DisassembleIntoEditor,
    Renumber,
    Macros,
    SendFile,
    ReceiveFile,
    SendWindow,
    ReceiveWindow,
    SerialSettings,
    TransferTest,
    ConvertNumbers,
    ConvertBcd,
    ConvertAscii,
    Run,
    Pause,
    Step,
    StepOver,
    RunToCaret,
    Breakpoint,
    Reset,
    Debugger,
};

// Every value of CommandIcon, in declaration order.
const QList<CommandIcon>& allCommandIcons();

// The picture for a command: the theme's when it has the standard name,
// otherwise the bundled drawing.
QIcon commandIcon(CommandIcon which);

// Always the bundled drawing, whatever the theme offers.
QIcon bundledIcon(CommandIcon which);

// The freedesktop name of a standard command's icon; empty for the
// program's own commands.
QString themeIconName(CommandIcon which);

// The resource path of the bundled drawing (":/icons/....svg").
QString bundledIconPath(CommandIcon which);

// The resource paths of every bundled drawing, the application icon included.
QStringList bundledIconFiles();

// The program's own icon, for its windows.
QIcon applicationIcon();

} // namespace kx
