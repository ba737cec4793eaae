#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>
#include <chrono>
#include <utility>

// Starts a coroutine from a slot or a timer; an error it lets through is logged, never lost.
void lancerTache(QCoro::Task<> tache, const QString& contexte);

// A grant a server gave for a local write (a take, a draw): given back in the background unless the
// write calls fait(). `rendre` gives a list of grants back; `contexte` names that task in the log.
template <typename Issue, typename Demande, QCoro::Task<> (*rendre)(QList<Demande>), const char* contexte>
class RenduSiEchecDe {
 public:
  RenduSiEchecDe(Issue issue, QList<Demande> demandes)
      : _accordee(issue == Issue::Accordee), _demandes(std::move(demandes)) {}
  RenduSiEchecDe(Issue issue, Demande demande) : RenduSiEchecDe(issue, QList<Demande>{std::move(demande)}) {}
  ~RenduSiEchecDe() {
    if (_accordee && !_fait) lancerTache(rendre(_demandes), QString::fromUtf8(contexte));
  }
  RenduSiEchecDe(const RenduSiEchecDe&) = delete;
  RenduSiEchecDe& operator=(const RenduSiEchecDe&) = delete;
  void fait() { _fait = true; }

 private:
  bool _accordee;
  QList<Demande> _demandes;
  bool _fait = false;
};

class QObject;

// Waits `duree` (for ever when negative) and returns true, or returns false as soon as `proprietaire`
// is destroyed: a coroutine suspended on an object's own timer or signal would otherwise never end
// once the object is gone. On false the caller returns at once, touching nothing of the owner (it is
// being destroyed).
QCoro::Task<bool> attendreTantQueVit(const QObject* proprietaire, std::chrono::milliseconds duree);
// The same on the clock of `horloge` (a Minuterie): under simulated delays it ends when the test
// moves the clock.
QCoro::Task<bool> attendreHorlogeTantQueVit(const QObject* proprietaire, std::chrono::milliseconds duree);
