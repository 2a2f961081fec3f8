#pragma once
// Watches the machine's connectivity once a second and reports changes on
// the thread that owns the watcher (the user-interface thread).

#include <QObject>
#include <QTimer>
#include <functional>

namespace qv {

inline const QString kInternetDown = QStringLiteral(
    "Sua internet caiu! Verifique a conexão ou aguarde um momento até voltar para evitar erros.");

class NetWatch : public QObject {
    Q_OBJECT
public:
    enum class State { Unknown, Online, Offline };

    // The probe answers the current state; by default the platform's
    // network information when a backend loads, otherwise the interfaces.
    explicit NetWatch(QObject* parent = nullptr, std::function<State()> probe = {});
    void start(int intervalMs = 1000);
    void stop();
    State state() const { return state_; }
    // Runs one check now (the timer calls it).
    void check();

    static State probeSystem();

signals:
    void changed(qv::NetWatch::State state);
    // Only a known loss of connectivity: an unknown state is not off line.
    void wentOffline();

private:
    std::function<State()> probe_;
    QTimer timer_;
    State state_ = State::Unknown;
    bool seen_ = false;
};

}  // namespace qv
