/*
 * Plays one cassette recording as 16-bit mono sound from memory and shows how far it has come.
 * load() unpacks the WAV bytes into samples_ and finds out whether there is a sound output; play()
 * feeds the samples through buffer_ to a new sink_, and a timer refreshes the position. stop()
 * brings sink, buffer, timer and buttons back to rest, which is why load(), play() and the
 * destructor call it first. outputProblem_ holds the reason when playing is impossible and then
 * takes the place of the position text.
 */
#include "basic/cassette_player.h"

#include "tape/wav_file.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaDevices>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kx {

TCassettePlayer::TCassettePlayer(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TCassettePlayer"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    instruction_ = new QLabel(this);
    instruction_->setObjectName(QStringLiteral("instruction"));
    instruction_->setWordWrap(true);
    instruction_->setTextFormat(Qt::PlainText);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    bar_ = new QProgressBar(this);
    // The bar counts in thousandths of the recording, the scale showPosition() computes.
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    play_ = new QPushButton(this);
    play_->setObjectName(QStringLiteral("playButton"));
    play_->setDefault(true);
    stop_ = new QPushButton(this);
    stop_->setObjectName(QStringLiteral("stopButton"));
    close_ = new QPushButton(this);
    close_->setObjectName(QStringLiteral("closeButton"));
    buffer_ = new QBuffer(this);
    timer_ = new QTimer(this);
    timer_->setInterval(100);
    connect(timer_, &QTimer::timeout, this, &TCassettePlayer::showPosition);
    connect(play_, &QPushButton::clicked, this, &TCassettePlayer::play);
    connect(stop_, &QPushButton::clicked, this, &TCassettePlayer::stop);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(play_);
    buttons->addWidget(stop_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(instruction_);
    layout->addWidget(bar_);
    layout->addWidget(status_);
    layout->addLayout(buttons);
    resize(460, 200);
    // The window title and the button texts are set nowhere else, so the constructor needs this
    // call.
    setGerman(true);
}

TCassettePlayer::~TCassettePlayer() {
    // Runs while buffer_ and timer_ still exist: Qt deletes child objects after this body, and the
    // sink must let go of the buffer before that.
    stop();
}

void TCassettePlayer::setGerman(bool german) {
    german_ = german;
    setWindowTitle(german ? QStringLiteral("Kassette abspielen") : QStringLiteral("Play cassette"));
    play_->setText(german ? QStringLiteral("&Abspielen") : QStringLiteral("&Play"));
    stop_->setText(german ? QStringLiteral("&Stopp") : QStringLiteral("&Stop"));
    close_->setText(german ? QStringLiteral("&Schlie\u00dfen") : QStringLiteral("&Close"));
}

void TCassettePlayer::load(const QByteArray& wav, const QString& instruction) {
    stop();
    const tape::WavReadResult read =
        tape::readWav(std::string_view(wav.constData(), static_cast<std::size_t>(wav.size())));
    // A deep copy, since the samples in read end with this function. The length is in bytes, two
    // per sample.
    samples_ = QByteArray(reinterpret_cast<const char*>(read.samples.data()),
                          static_cast<qsizetype>(read.samples.size() * sizeof(std::int16_t)));
    // showPosition() divides by the rate, so it must not become 0.
    sampleRate_ = read.sampleRate > 0 ? read.sampleRate : 48000;
    instruction_->setText(instruction);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    // Also clears a problem that play() left for an earlier recording.
    outputProblem_ = device.isNull()
                         ? (german_ ? QStringLiteral("Dieses System hat keinen Tonausgang.")
                                    : QStringLiteral("This system has no sound output."))
                         : QString();
    play_->setEnabled(outputProblem_.isEmpty() && !samples_.isEmpty());
    stop_->setEnabled(false);
    // showPosition() leaves the bar alone when the recording is empty, so it is reset here.
    bar_->setValue(0);
    showPosition();
}

void TCassettePlayer::play() {
    stop();
    // Asked again because the default output may have changed since load().
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || samples_.isEmpty()) {
        return;
    }
    QAudioFormat format;
    format.setSampleRate(sampleRate_);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        outputProblem_ =
            german_ ? QStringLiteral("Der Tonausgang spielt %1 Hz mono nicht ab.").arg(sampleRate_)
                    : QStringLiteral("The sound output does not play %1 Hz mono.").arg(sampleRate_);
        showPosition();
        return;
    }
    sink_ = std::make_unique<QAudioSink>(device, format);
    // The whole recording is one buffer; the machine needs it without gaps.
    sink_->setBufferSize(static_cast<qsizetype>(sampleRate_) * 2);
    connect(sink_.get(), &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::IdleState) {
            stop();
        }
    });
    // QBuffer ignores setData() while it is open.
    buffer_->close();
    buffer_->setData(samples_);
    buffer_->open(QIODevice::ReadOnly);
    sink_->start(buffer_);
    play_->setEnabled(false);
    stop_->setEnabled(true);
    timer_->start();
}

// Can be called with nothing playing. The sink goes before the buffer closes because it reads from
// it; with no sink, showPosition() then counts from 0 again.
void TCassettePlayer::stop() {
    timer_->stop();
    if (sink_) {
        sink_->stop();
        sink_.reset();
    }
    buffer_->close();
    play_->setEnabled(outputProblem_.isEmpty() && !samples_.isEmpty());
    stop_->setEnabled(false);
    showPosition();
}

bool TCassettePlayer::playing() const {
    return sink_ && sink_->state() == QAudio::ActiveState;
}

// samples_ holds bytes, so 960000 of them are 480000 samples, or 10 s at 48000 Hz. With 2.5 s
// processed the bar stands at 250. The bar is held at the end when the sink reports more time than
// the recording has.
void TCassettePlayer::showPosition() {
    const double total = static_cast<double>(samples_.size() / 2) / sampleRate_;
    const double done = sink_ ? static_cast<double>(sink_->processedUSecs()) / 1e6 : 0.0;
    if (total > 0) {
        bar_->setValue(static_cast<int>(1000 * std::min(done, total) / total));
    }
    if (!outputProblem_.isEmpty()) {
        status_->setText(outputProblem_);
        return;
    }
    status_->setText(german_
                         ? QStringLiteral("%1 von %2 s").arg(done, 0, 'f', 1).arg(total, 0, 'f', 1)
                         : QStringLiteral("%1 of %2 s").arg(done, 0, 'f', 1).arg(total, 0, 'f', 1));
}

} // namespace kx
