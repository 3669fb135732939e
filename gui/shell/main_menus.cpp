// The main window's menus and tool bar: every command's entry, short-cut,
// hint and icon, wired to the subsystem that carries it out.

#include "app/icons.h"
#include "app/text_bridge.h"
#include "app/window_placement.h"
#include "assembler/assembler_commands.h"
#include "basic/basic_commands.h"
#include "basic/document_commands.h"
#include "basic/image_commands.h"
#include "basic/model_commands.h"
#include "disasm/disasm_commands.h"
#include "editor/editing_commands.h"
#include "editor/search_dialogs.h"
#include "macros/insertion_commands.h"
#include "macros/macro_commands.h"
#include "shell/main_window.h"
#include "sim/debugger_commands.h"
#include "tools/converter_commands.h"
#include "tools/graphics_designer.h"
#include "tools/music_designer_window.h"
#include "tools/picture_converter.h"
#include "transfer/transfer_commands.h"

#include <QAction>
#include <QActionGroup>
#include <QMenuBar>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

namespace kx {
namespace {

// Builds the hint from the caption and the short-cut as text: "Fenster senden" with "F4" gives
// "Fenster senden - F4", while an empty short-cut gives the caption alone, without a dangling
// dash.
QString hintFor(const QString& caption, const QString& shortcutText) {
    const QString plain = withoutAmpersands(caption);
    return shortcutText.isEmpty() ? plain : plain + QStringLiteral(" - ") + shortcutText;
}

} // namespace

// Creates an action owned by the main window. Its object name is the key by which the tool bar and
// the enabling code fetch it again through action(), so renaming one here means renaming it there.
// The key sequence and its text are independent: "Speichern &unter..." has Ctrl+U but no text, so
// its hint names no key, and the drop-down entries can have a text but get no key.
QAction* TForm1::addCommand(QMenu* menu, const QString& name, const QString& caption,
                            const QKeySequence& shortcut, const QString& shortcutText) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    action->setProperty("shortcutText", shortcutText);
    action->setStatusTip(hintFor(caption, shortcutText));
    action->setToolTip(hintFor(caption, shortcutText));
    // Without a menu the action is only a child of the window, and the caller must place it
    // somewhere to make it reachable. Qt serves a short-cut only for an action that sits in a
    // widget, so the calls that pass no menu pass no key either.
    if (menu) {
        menu->addAction(action);
    }
    return action;
}

// Builds the menu bar from left to right; the order of the calls is the order of the menus. The
// subsystems that are called or connected directly, such as editing_, models_, basic_, suchen_ and
// debugger_, must exist beforehand, whereas those used only inside a lambda, such as documents_
// and macros_, are looked up at the click. buildToolBar() relies on the actions and the drop-down
// made here, so it has to run afterwards.
void TForm1::buildMenus() {
    dateiMenu_ = menuBar()->addMenu(QStringLiteral("&Datei"));
    dateiMenu_->setObjectName(QStringLiteral("Datei1"));
    auto* neu = addCommand(dateiMenu_, QStringLiteral("Neu1"), QStringLiteral("&Neu"),
                           QKeySequence(Qt::CTRL | Qt::Key_N), QStringLiteral("Strg+N"));
    auto* open =
        addCommand(dateiMenu_, QStringLiteral("Oeffnen1"), QStringLiteral("\u00d6&ffnen..."),
                   QKeySequence(Qt::CTRL | Qt::Key_O), QStringLiteral("Strg+O"));
    auto* save = addCommand(dateiMenu_, QStringLiteral("Speichern1"), QStringLiteral("&Speichern"),
                            QKeySequence(Qt::CTRL | Qt::Key_S), QStringLiteral("Strg+S"));
    auto* saveAs =
        addCommand(dateiMenu_, QStringLiteral("Speichernunter1"),
                   QStringLiteral("Speichern &unter..."), QKeySequence(Qt::CTRL | Qt::Key_U), {});
    dateiMenu_->addSeparator();
    dateiMenu_->addAction(editing_->printAction());
    dateiMenu_->addSeparator();
    auto* language =
        addCommand(dateiMenu_, QStringLiteral("Sprache1"), QStringLiteral("S&prache..."),
                   QKeySequence(Qt::CTRL | Qt::Key_L), QStringLiteral("Strg+L"));
    models_->addModelMenu(dateiMenu_);
    dateiMenu_->addSeparator();
    auto* quit = addCommand(dateiMenu_, QStringLiteral("Ende1"), QStringLiteral("&Ende"), {}, {});
    connect(neu, &QAction::triggered, this, [this] { documents_->Neu1Click(); });
    connect(open, &QAction::triggered, this, [this] { documents_->Oeffnen1Click(); });
    connect(save, &QAction::triggered, this, [this] { documents_->Speichern1Click(); });
    connect(saveAs, &QAction::triggered, this, [this] { documents_->Speichernunter1Click(); });
    connect(language, &QAction::triggered, this, &TForm1::Sprache1Click);
    // Closing the window, rather than quitting the application, sends a close event, which the
    // window can still refuse.
    connect(quit, &QAction::triggered, this, &QWidget::close);

    bearbeitenMenu_ = menuBar()->addMenu(QStringLiteral("&Bearbeiten"));
    bearbeitenMenu_->setObjectName(QStringLiteral("Bearbeiten1"));
    editing_->addEditEntries(bearbeitenMenu_);
    // The group is exclusive, so ticking one mode unticks the other.
    auto* modes = new QActionGroup(this);
    auto* asmMode = addCommand(bearbeitenMenu_, QStringLiteral("AssemblerModus1"),
                               QStringLiteral("Assembler Modus"), {}, {});
    auto* basicMode = addCommand(bearbeitenMenu_, QStringLiteral("BASICModus1"),
                                 QStringLiteral("BASIC Modus"), {}, {});
    for (QAction* mode : {asmMode, basicMode}) {
        mode->setCheckable(true);
        modes->addAction(mode);
    }
    connect(asmMode, &QAction::triggered, this, [this] { chooseMode(true); });
    connect(basicMode, &QAction::triggered, this, [this] { chooseMode(false); });
    // Only ticks the entry: setChecked() does not emit triggered, so chooseMode() is not run here.
    asmMode->setChecked(true);
    bearbeitenMenu_->addSeparator();
    editing_->addOptionEntries(bearbeitenMenu_);
    bearbeitenMenu_->addAction(basic_->lineLimitAction());
    bearbeitenMenu_->addSeparator();
    // The instruction and BASIC menus are requested twice, here and for the editor's pop-up menu
    // below, under different object names so that each can be told from its twin.
    insertion_->addInstructionMenu(bearbeitenMenu_, QStringLiteral("Einsetzen1"));
    models_->addBasicMenu(bearbeitenMenu_, QStringLiteral("BASIC1"));
    auto* makros =
        addCommand(bearbeitenMenu_, QStringLiteral("Makros1"), QStringLiteral("&Makros..."),
                   QKeySequence(Qt::CTRL | Qt::Key_M), QStringLiteral("Strg+M"));
    connect(makros, &QAction::triggered, this, [this] { macros_->Makros1Click(); });

    suchenMenu_ = menuBar()->addMenu(QStringLiteral("&Suchen"));
    suchenMenu_->setObjectName(QStringLiteral("Suchen1"));
    auto* search = addCommand(suchenMenu_, QStringLiteral("Suchen2"), QStringLiteral("&Suchen..."),
                              QKeySequence(Qt::CTRL | Qt::Key_F), QStringLiteral("Strg+F"));
    auto* findNext = addCommand(suchenMenu_, QStringLiteral("Weitersuchen1"),
                                QStringLiteral("&Weitersuchen"), QKeySequence(Qt::Key_F3), {});
    suchenMenu_->addSeparator();
    auto* replace =
        addCommand(suchenMenu_, QStringLiteral("Ersetzen1"), QStringLiteral("&Ersetzen..."),
                   QKeySequence(Qt::CTRL | Qt::Key_H), QStringLiteral("Strg+H"));
    connect(search, &QAction::triggered, suchen_, &TSuchen::showDialog);
    connect(findNext, &QAction::triggered, suchen_, &TSuchen::findNext);
    connect(replace, &QAction::triggered, ersetzen_, &TErsetzen::showDialog);
    // Belongs to no menu at first; it is placed in the editor's pop-up menu below rather than
    // among the search entries.
    auto* label = addCommand(nullptr, QStringLiteral("Markesuchen1"),
                             QStringLiteral("Marke su&chen"), {}, {});
    connect(label, &QAction::triggered, suchen_, &TSuchen::labelSearch);
    editing_->popupMenu()->addSeparator();
    editing_->popupMenu()->addAction(label);
    editing_->popupMenu()->addSeparator();
    insertion_->addInstructionMenu(editing_->popupMenu(), QStringLiteral("Einsetzen2"));
    models_->addBasicMenu(editing_->popupMenu(), QStringLiteral("BASIC2"));
    // The same action as in the menu bar, not a copy, so caption, icon and enabled state stay
    // alike in both places.
    editing_->popupMenu()->addAction(makros);

    assemblerMenu_ = menuBar()->addMenu(QStringLiteral("&Assembler"));
    assemblerMenu_->setObjectName(QStringLiteral("Assembler1"));
    assemblierenZuMenu_ = assemblerMenu_->addMenu(QStringLiteral("&Assemblieren zu..."));
    assemblierenZuMenu_->setObjectName(QStringLiteral("Assemblierenzu1"));
    // Filled in the loop below with the same outputs as the submenu; buildToolBar() hangs it on
    // the assemble button.
    assembleDropDown_ = new QMenu(this);
    assembleDropDown_->setObjectName(QStringLiteral("AssembleDropDown"));
    // One row makes two actions, one for the submenu and one for the tool button's drop-down, both
    // running the same handler. Their captions may differ in the letter marked for the keyboard,
    // as in "Basic&installer" and "&Basicinstaller".
    struct Output {
        const char* menuName;
        const char* caption;
        QKeySequence shortcut;
        const char* shortcutText;
        const char* dropName;
        const char* dropCaption;
        void (AssemblerCommands::*handler)();
    };
    const Output outputs[] = {
        {"Binrcode1",
         "&Bin\u00e4rcode",
         {},
         "",
         "BtnAssBin",
         "&Bin\u00e4rcode",
         &AssemblerCommands::Binrcode1Click},
        {"Dezimalcode1", "&Dezimalcode", QKeySequence(Qt::Key_F9), "F9", "BtnAssDez",
         "&Dezimalcode", &AssemblerCommands::Dezimalcode1Click},
        {"Hexadezimalcode1",
         "&Hexadezimalcode",
         {},
         "",
         "BtnAssHex",
         "&Hexadezimalcode",
         &AssemblerCommands::Hexadezimalcode1Click},
        {"Basicinstaller1", "Basic&installer", QKeySequence(Qt::Key_F10), "F10", "BtnAssBasic",
         "&Basicinstaller", &AssemblerCommands::Basicinstaller1Click},
        {"WavAudio1",
         "&Wav Audio",
         {},
         "",
         "WavAudio2",
         "&Wav Audio",
         &AssemblerCommands::WavAudio1Click},
    };
    for (const Output& output : outputs) {
        // Sets the three code outputs apart from the installer and the sound, in both menus. The
        // test goes by the handler, so the separator stays with this command if rows are
        // reordered.
        if (output.handler == &AssemblerCommands::Basicinstaller1Click) {
            assemblierenZuMenu_->addSeparator();
            assembleDropDown_->addSeparator();
        }
        const QString shortcutText = QString::fromUtf8(output.shortcutText);
        auto* entry = addCommand(assemblierenZuMenu_, QString::fromLatin1(output.menuName),
                                 QString::fromUtf8(output.caption), output.shortcut, shortcutText);
        // The drop-down twin gets the short-cut as text only. Two actions with F9 in one window
        // would make the key ambiguous, and Qt then triggers neither.
        auto* drop = addCommand(assembleDropDown_, QString::fromLatin1(output.dropName),
                                QString::fromUtf8(output.dropCaption), {}, shortcutText);
        setDropDownCaption(drop->objectName(), drop->text());
        // Copied so that the lambdas hold the value: `output` refers to an array that is gone once
        // buildMenus() returns, long before a click.
        const auto handler = output.handler;
        // The standard smart pointers have no ->* operator, hence get(). The pointer is fetched at
        // the click, not while the menu is built.
        connect(entry, &QAction::triggered, this,
                [this, handler] { (assembler_.get()->*handler)(); });
        connect(drop, &QAction::triggered, this,
                [this, handler] { (assembler_.get()->*handler)(); });
    }
    // Who makes the sound of "Wav Audio": kept in the settings file.
    assemblierenZuMenu_->addSeparator();
    wavWriterMenu_ = assemblierenZuMenu_->addMenu(QStringLiteral("WAV-&Erzeugung"));
    wavWriterMenu_->setObjectName(QStringLiteral("WavErzeugung1"));
    auto* writers = new QActionGroup(this);
    // Runs parallel to writerCaptions: index 1 joins "WavEingebaut1", WavWriter::BuiltIn and
    // "&Eingebauter Wandler". A further choice needs a row in both arrays and one in
    // showWavWriterChoice().
    const std::pair<const char*, WavWriter> writerEntries[] = {
        {"WavAutomatisch1", WavWriter::Automatic},
        {"WavEingebaut1", WavWriter::BuiltIn},
        {"WavExtern1", WavWriter::External}};
    const char* const writerCaptions[] = {"&Automatisch (Bin2Wav, wenn installiert)",
                                          "&Eingebauter Wandler", "&Bin2Wav (externer Wandler)"};
    for (std::size_t i = 0; i < std::size(writerEntries); ++i) {
        auto* entry = addCommand(wavWriterMenu_, QString::fromLatin1(writerEntries[i].first),
                                 QString::fromUtf8(writerCaptions[i]), {}, {});
        entry->setCheckable(true);
        // Shows what settings_ holds at this moment without saving anything, as setChecked() does
        // not emit triggered. If the setting changes later, showWavWriterChoice() renews the
        // ticks.
        entry->setChecked(writerEntries[i].second == settings_.wavWriter);
        writers->addAction(entry);
        const WavWriter writer = writerEntries[i].second;
        // Runs on a choice in the menu, not on setChecked(). The setting is changed before
        // speicherini() is called, so the new value is in place by then; picking the ticked entry
        // again repeats both steps with the same value.
        connect(entry, &QAction::triggered, this, [this, writer] {
            settings_.wavWriter = writer;
            speicherini();
        });
    }

    auto* assemble = addCommand(assemblerMenu_, QStringLiteral("InsFensterassemblieren1"),
                                QStringLiteral("&Ins Fenster assemblieren"),
                                QKeySequence(Qt::Key_F6), QStringLiteral("F6"));
    connect(assemble, &QAction::triggered, this,
            [this] { assembler_->InsFensterassemblieren1Click(); });
    assemblerMenu_->addSeparator();
    auto* listing = addCommand(assemblerMenu_, QStringLiteral("Disassemblieren1"),
                               QStringLiteral("&Disassemblieren"), QKeySequence(Qt::Key_F7),
                               QStringLiteral("F7"));
    auto* intoEditor = addCommand(assemblerMenu_, QStringLiteral("InsFensterdisassemblieren1"),
                                  QStringLiteral("Ins &Fenster disassemblieren"),
                                  QKeySequence(Qt::Key_F8), QStringLiteral("F8"));
    connect(listing, &QAction::triggered, this, [this] { disasm_->Disassemblieren1Click(); });
    connect(intoEditor, &QAction::triggered, this,
            [this] { disasm_->InsFensterdisassemblieren1Click(); });

    simulatorMenu_ = menuBar()->addMenu(QStringLiteral("Si&mulator"));
    simulatorMenu_->setObjectName(QStringLiteral("Simulator1"));
    debugger_->addEntries(simulatorMenu_);

    // Called at this point so that Extras and Datentransfer stand between the simulator menu and
    // the help menu.
    buildExtrasMenu();
    buildTransferMenu();

    helpMenu_ = menuBar()->addMenu(QStringLiteral("&?"));
    helpMenu_->setObjectName(QStringLiteral("Fragezeichen1"));
    auto* help = addCommand(helpMenu_, QStringLiteral("Hilfe1"), QStringLiteral("&Hilfe"),
                            QKeySequence(Qt::Key_F1), QStringLiteral("F1"));
    helpMenu_->addSeparator();
    auto* info = addCommand(helpMenu_, QStringLiteral("Info1"), QStringLiteral("&Info"),
                            QKeySequence(Qt::CTRL | Qt::Key_I), {});
    connect(help, &QAction::triggered, this, &TForm1::Hilfe1Click);
    connect(info, &QAction::triggered, this, &TForm1::Info1Click);
}

void TForm1::buildExtrasMenu() {
    extrasMenu_ = menuBar()->addMenu(QStringLiteral("&Extras"));
    extrasMenu_->setObjectName(QStringLiteral("Extras1"));
    // Not kept in a member: buildToolBar() finds this object again by its type with findChild(),
    // so the Extras menu has to be built before the bar.
    auto* converters = new ConverterCommands(*this, this);
    converters->addExtrasEntries(extrasMenu_);
    extrasMenu_->addSeparator();
    // The music designer lives as long as the main window; its entry shows it.
    auto* musikdesigner = new TMusikdesigner(this);
    auto* musik = addCommand(extrasMenu_, QStringLiteral("Musikdesigner1"),
                             QStringLiteral("&Musikdesigner"), {}, {});
    // The designer is also the context of the connection, so the entry stops calling it should it
    // be destroyed first.
    connect(musik, &QAction::triggered, musikdesigner,
            [this, musikdesigner] { musikdesigner->showOver(this); });
    auto* renum =
        addCommand(extrasMenu_, QStringLiteral("BasicRENUM1"), QStringLiteral("Basic &RENUM"),
                   QKeySequence(Qt::Key_F12), QStringLiteral("F12"));
    auto* size = addCommand(extrasMenu_, QStringLiteral("Programmgreberechnen1"),
                            QStringLiteral("&Programmgr\u00f6\u00dfe berechnen"),
                            QKeySequence(Qt::CTRL | Qt::Key_F12), {});
    connect(renum, &QAction::triggered, basic_, &BasicCommands::BasicRENUM1Click);
    connect(size, &QAction::triggered, basic_, &BasicCommands::Programmgreberechnen1Click);
    auto* graphics = addCommand(extrasMenu_, QStringLiteral("Grafikdesigner1"),
                                QStringLiteral("&Grafikdesigner"), {}, {});
    // addCommand() has put the entry at the end. Inserting an action the menu already holds moves
    // it, so Grafikdesigner ends up directly above Musikdesigner.
    extrasMenu_->insertAction(musik, graphics);
    connect(graphics, &QAction::triggered, this, &TForm1::openGraphicsDesigner);
    connect(extrasMenu_, &QMenu::aboutToShow, this, &TForm1::enableAssemblerEntries);
}

void TForm1::openGraphicsDesigner() {
    // A new designer on every use; each lives until the program ends.
    const DialogPlace& openPlace = openDialogPlace();
    const DialogPlace& savePlace = saveDialogPlace();
    auto* designer =
        new TGrafikd(prompter(), {QString(), openPlace.folder, QString(), openFilter(), {}},
                     {QString(), savePlace.folder, QString(), saveFilter(), {}},
                     graphicDesignerTexts(languageTexts(), germanTexts()), this);
    // The title is taken from the menu entry as it reads now, so it follows a caption that was
    // changed after the menus were built.
    if (action(QStringLiteral("Grafikdesigner1")) != nullptr) {
        designer->setWindowTitle(
            withoutAmpersands(action(QStringLiteral("Grafikdesigner1"))->text()));
    }
    // The picture converter is one window, shown with every designer.
    auto* converter = findChild<TFormpp*>(QStringLiteral("Formpp"));
    // Remembered because only a new converter is given a place below; one that already exists
    // stays where it is. It is found by object name, so TFormpp has to carry the name "Formpp", or
    // each call would make one more.
    const bool firstConverter = converter == nullptr;
    if (firstConverter) {
        converter = new TFormpp(prompter(), germanTexts(), this);
    }
    // Over the main window, the designer above the converter, so both show.
    designer->adjustSize();
    centreOver(*designer, this);
    if (firstConverter) {
        converter->adjustSize();
        centreOver(*converter, this);
        // Makes room for both by moving the designer up by half the converter's height. With a
        // converter 300 high, a designer at y 400 goes to 250; one at y 100 would go to -50 and is
        // held at 0 instead. The converter then goes 8 pixels below the designer, so the designer
        // has to be moved first.
        const int half = converter->frameGeometry().height() / 2;
        designer->move(designer->x(), std::max(0, designer->y() - half));
        converter->move(converter->x(), designer->frameGeometry().bottom() + 8);
    }
    designer->show();
    converter->show();
    // The window raised last lies on top, here the designer. Raising the converter as well brings
    // it forward if it was already open behind other windows.
    converter->raise();
    designer->raise();
}

// Builds the transfer menu and two further ways to its commands, the status bar's pop-up menu and
// the Esc key. transfer_ must exist already: the Esc short-cut is connected to it, and wire() is
// called on it at the end, once the stop action and the pop-up menu are complete.
void TForm1::buildTransferMenu() {
    transferMenu_ = menuBar()->addMenu(QStringLiteral("Daten&transfer"));
    transferMenu_->setObjectName(QStringLiteral("Datentransfer1"));
    auto* sendWindow = addCommand(transferMenu_, QStringLiteral("Fenstersenden1"),
                                  QStringLiteral("Fenster &senden"), QKeySequence(Qt::Key_F4),
                                  QStringLiteral("F4"));
    auto* receiveWindow = addCommand(transferMenu_, QStringLiteral("Insfensterempfangen1"),
                                     QStringLiteral("Ins Fenster &empfangen"),
                                     QKeySequence(Qt::Key_F5), QStringLiteral("F5"));
    transferMenu_->addSeparator();
    // Ctrl+F4 works although the hint does not name it, because the short-cut text is left empty;
    // the same goes for Ctrl+F5 below.
    auto* sendFile =
        addCommand(transferMenu_, QStringLiteral("Dateisenden1"), QStringLiteral("&Datei senden"),
                   QKeySequence(Qt::CTRL | Qt::Key_F4), {});
    auto* receiveFile =
        addCommand(transferMenu_, QStringLiteral("Dateiempfangen2"),
                   QStringLiteral("D&atei empfangen"), QKeySequence(Qt::CTRL | Qt::Key_F5), {});
    transferMenu_->addSeparator();
    auto* test =
        addCommand(transferMenu_, QStringLiteral("Test1"), QStringLiteral("&Test"), {}, {});
    auto* settings = addCommand(transferMenu_, QStringLiteral("Einstellungen1"),
                                QStringLiteral("&Einstellungen..."), QKeySequence(Qt::Key_F11),
                                QStringLiteral("F11"));
    // The cassette route: the editor played through the sound output.
    transferMenu_->addSeparator();
    auto* play = addCommand(transferMenu_, QStringLiteral("Kassetteabspielen1"),
                            QStringLiteral("Als &Kassette abspielen..."), {}, {});
    connect(play, &QAction::triggered, this, [this] { images_->playtape(); });
    // The menu-bar entry shows only while a transfer runs; Esc reaches the
    // stop command whether it shows or not.
    auto* stop = addCommand(nullptr, QStringLiteral("Stopp1"), QStringLiteral("Sto&pp"), {}, {});
    menuBar()->addAction(stop);
    // A short-cut object of its own, because Qt does not serve the key of a hidden action. It
    // works while the main window is the active one, and it can call Stopp1Click() when no
    // transfer is running.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setObjectName(QStringLiteral("EscapeStopp"));
    connect(escape, &QShortcut::activated, transfer_, &TransferCommands::Stopp1Click);

    // The status bar's pop-up menu of panel 2 offers the same six entries.
    auto* transMenu = new QMenu(this);
    transMenu->setObjectName(QStringLiteral("TransMenu"));
    // These are the actions of the menu bar themselves, so disabling one there disables it here
    // too. Playing to cassette and the stop command are left out.
    for (QAction* entry : {sendWindow, receiveWindow, sendFile, receiveFile, test, settings}) {
        transMenu->addAction(entry);
    }
    transfer_->wire(stop, transMenu);
}

// Brings the ticks in line with settings_.wavWriter. setChecked() does not emit triggered, so
// nothing is saved from here. The result of action() is used unchecked, so buildMenus() must have
// made the three entries before.
void TForm1::showWavWriterChoice() {
    const std::pair<const char*, WavWriter> entries[] = {{"WavAutomatisch1", WavWriter::Automatic},
                                                         {"WavEingebaut1", WavWriter::BuiltIn},
                                                         {"WavExtern1", WavWriter::External}};
    // With WavWriter::External, for example, the first two entries are cleared and the third is
    // ticked.
    for (const auto& [name, writer] : entries) {
        action(QString::fromLatin1(name))->setChecked(writer == settings_.wavWriter);
    }
}

// Enables the entries by two conditions: assembling needs text in the editor, disassembling needs
// the mnemonic list as well. A single space or a blank line already counts as text. The tool bar
// uses the same actions, so its buttons follow without further code.
void TForm1::enableAssemblerEntries() {
    // Assembling or disassembling an empty editor gives nothing to look at.
    const bool hasText = !Memo1->document()->isEmpty();
    const bool mnemonicsLoaded = mnemonicListFound_;
    // Greys out the whole submenu in one step through the action that opens it; the entries inside
    // keep their own state.
    assemblierenZuMenu_->menuAction()->setEnabled(hasText);
    action(QStringLiteral("InsFensterassemblieren1"))->setEnabled(hasText);
    action(QStringLiteral("Disassemblieren1"))->setEnabled(hasText && mnemonicsLoaded);
    action(QStringLiteral("InsFensterdisassemblieren1"))->setEnabled(hasText && mnemonicsLoaded);
}

// Fills the bar largely with the menus' own actions, so that a button and its entry share icon,
// hint and enabled state. The results of action() are used unchecked, so buildMenus() must have
// run and every name used here must exist.
void TForm1::buildToolBar() {
    QToolBar* bar = addToolBar(QStringLiteral("Werkzeuge"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setIconSize(QSize(22, 22));
    const std::pair<const char*, CommandIcon> standard[] = {
        {"Neu1", CommandIcon::NewFile},
        {"Oeffnen1", CommandIcon::OpenFile},
        {"Speichern1", CommandIcon::SaveFile},
        {"Sprache1", CommandIcon::Language},
        {"Rckgngig1", CommandIcon::Undo},
        {"Suchen2", CommandIcon::Find},
        {"Ersetzen1", CommandIcon::Replace},
        {"InsFensterassemblieren1", CommandIcon::Assemble},
        {"Disassemblieren1", CommandIcon::DisassembleListing},
        {"InsFensterdisassemblieren1", CommandIcon::DisassembleIntoEditor},
        {"BasicRENUM1", CommandIcon::Renumber},
        {"Makros1", CommandIcon::Macros},
        {"Hilfe1", CommandIcon::Help},
    };
    // Sets the picture on the action, not on a button, so it appears in the menu as well.
    // "BasicRENUM1" needs it for its menu entry, since its button below is an action of its own.
    for (const auto& [name, icon] : standard) {
        action(QString::fromLatin1(name))->setIcon(commandIcon(icon));
    }
    editing_->printAction()->setIcon(commandIcon(CommandIcon::Print));
    editing_->fontAction()->setIcon(commandIcon(CommandIcon::Font));

    bar->addAction(action(QStringLiteral("Neu1")));
    bar->addAction(action(QStringLiteral("Oeffnen1")));
    bar->addAction(action(QStringLiteral("Speichern1")));
    bar->addSeparator();
    bar->addAction(editing_->printAction());
    bar->addAction(editing_->fontAction());
    bar->addAction(action(QStringLiteral("Sprache1")));
    bar->addSeparator();
    bar->addAction(action(QStringLiteral("Suchen2")));
    bar->addAction(action(QStringLiteral("Ersetzen1")));
    bar->addAction(action(QStringLiteral("Rckgngig1")));
    bar->addSeparator();
    auto* assemble = new QToolButton(bar);
    assemble->setObjectName(QStringLiteral("AssembleButton"));
    // The button takes over the enabled state of its default action, so when that is disabled for
    // an empty editor the drop-down is out of reach as well.
    assemble->setDefaultAction(action(QStringLiteral("InsFensterassemblieren1")));
    // The button does not take ownership; the menu stays a child of the main window.
    assemble->setMenu(assembleDropDown_);
    // A click on the button itself runs the default action, and the arrow beside it opens the
    // other outputs.
    assemble->setPopupMode(QToolButton::MenuButtonPopup);
    bar->addWidget(assemble);
    bar->addSeparator();
    bar->addAction(action(QStringLiteral("InsFensterdisassemblieren1")));
    bar->addAction(action(QStringLiteral("Disassemblieren1")));
    bar->addSeparator();
    // Without converter commands the separator is left out too, so that no two separators stand
    // side by side.
    if (auto* converters = findChild<ConverterCommands*>()) {
        converters->addToolButtons(bar);
        bar->addSeparator();
    }
    // The button's hint is shorter than the menu entry's caption.
    auto* renum = new QAction(commandIcon(CommandIcon::Renumber), QStringLiteral("Renum"), this);
    renum->setObjectName(QStringLiteral("BtnRenum"));
    // The key appears in the hint only. F12 itself belongs to the menu entry, and a second action
    // with it would make the key ambiguous.
    renum->setToolTip(QStringLiteral("Renum - F12"));
    renum->setStatusTip(renum->toolTip());
    connect(renum, &QAction::triggered, basic_, &BasicCommands::BasicRENUM1Click);
    bar->addAction(renum);
    bar->addAction(action(QStringLiteral("Makros1")));
    bar->addSeparator();
    // The transfer buttons have hints of their own ("Fenster empfangen -
    // F5") and run the command of their menu twin; the lock covers them.
    struct TransferButton {
        const char* name;
        const char* hint;
        // For the hint only; the working key belongs to the menu twin.
        const char* shortcutText;
        // Object name of the menu entry that does the work; buildTransferMenu() must have made it.
        const char* twin;
        CommandIcon icon;
        // Starts a new group on the bar, here before the settings button.
        bool separatorBefore;
    };
    const TransferButton buttons[] = {
        {"BtnDateisenden", "Datei senden", "", "Dateisenden1", CommandIcon::SendFile, false},
        {"BtnDateiempfangen", "Datei empfangen", "", "Dateiempfangen2", CommandIcon::ReceiveFile,
         false},
        {"BtnFenstersenden", "Fenster senden", "F4", "Fenstersenden1", CommandIcon::SendWindow,
         false},
        {"BtnFensterempfangen", "Fenster empfangen", "F5", "Insfensterempfangen1",
         CommandIcon::ReceiveWindow, false},
        {"BtnEinstellungen", "Einstellungen", "F11", "Einstellungen1", CommandIcon::SerialSettings,
         true},
        {"BtnTest", "Test", "", "Test1", CommandIcon::TransferTest, false},
    };
    for (const TransferButton& button : buttons) {
        if (button.separatorBefore) {
            bar->addSeparator();
        }
        const QString shortcutText = QString::fromUtf8(button.shortcutText);
        // Made without a menu and without a key: the hint reads "Fenster senden - F4", but
        // pressing F4 reaches "Fenstersenden1" directly.
        auto* entry = addCommand(nullptr, QString::fromLatin1(button.name),
                                 QString::fromUtf8(button.hint), {}, shortcutText);
        // The menu entry shows the same picture as its button.
        QAction* twin = action(QString::fromLatin1(button.twin));
        entry->setIcon(commandIcon(button.icon));
        twin->setIcon(entry->icon());
        // Goes through the twin rather than straight to the transfer code, so disabling the menu
        // entry is enough to block the button: trigger() does nothing on a disabled action.
        connect(entry, &QAction::triggered, twin, &QAction::trigger);
        bar->addAction(entry);
    }
    bar->addSeparator();
    bar->addAction(action(QStringLiteral("Hilfe1")));
}

} // namespace kx
