#pragma once

#include <QByteArray>
#include <QDialog>
#include <memory>

class QAudioSink;
class QBuffer;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace kx {

// Plays a cassette recording through the sound output, so the pocket
// computer loads it straight from the PC: what to type on the machine, a
// play and a stop button, and how far the playing has come.
class TCassettePlayer : public QDialog {
    Q_OBJECT

public:
    explicit TCassettePlayer(QWidget* parent = nullptr);
    ~TCassettePlayer() override;

    void setGerman(bool german);
    // The recording (a WAV file as the program writes it) and the
    // instruction to show.
    void load(const QByteArray& wav, const QString& instruction);

    void play();
    void stop();
    bool playing() const;
    // Empty when there is a sound output; else why nothing can be played.
    QString outputProblem() const { return outputProblem_; }

    QPushButton* playButton() const { return play_; }
    QPushButton* stopButton() const { return stop_; }
    QLabel* instructionLabel() const { return instruction_; }
    QLabel* statusLabel() const { return status_; }

private:
    void showPosition();

    QLabel* instruction_;
    QLabel* status_;
    QProgressBar* bar_;
    QPushButton* play_;
    QPushButton* stop_;
    QPushButton* close_;
    QTimer* timer_;
    std::unique_ptr<QAudioSink> sink_;
    QBuffer* buffer_;
    QByteArray samples_;
    int sampleRate_ = 48000;
    bool german_ = true;
    QString outputProblem_;
};

} // namespace kx
