/*
 * Runs a payment as a chain of coroutines and timer ticks. demander() launches envoyer(), which
 * stores the transaction and starts both timers once the server accepts; sonder() then launches
 * interroger() on its ticks while tic() counts down. Each coroutine carries the generation number
 * it was started with and compares it after its wait, so the answer of an earlier or abandoned
 * payment ends without a signal.
 */
#include "auth/suivi_paiement_sms.h"

#include <QPointer>

#include "auth/recuperation_service.h"
#include "core/horloge.h"
#include "core/minuterie.h"
#include "core/serveur_client.h"
#include "core/taches.h"

SuiviPaiementSms::SuiviPaiementSms(QObject* parent) : QObject(parent) {
  setObjectName(QStringLiteral("suiviPaiementSms"));
}

SuiviPaiementSms::~SuiviPaiementSms() { arreter(); }

bool SuiviPaiementSms::timersActifs() const {
  return (_sondage && _sondage->active()) || (_compte && _compte->active());
}

void SuiviPaiementSms::arreter() {
  if (_sondage) _sondage->arreter();
  if (_compte) _compte->arreter();
}

void SuiviPaiementSms::abandonner() {
  arreter();
  ++_generation;
}

void SuiviPaiementSms::demander(QJsonObject corps) {
  arreter();
  _termine = false;
  _transaction.clear();
  // The number is raised before the coroutine starts, so the new task matches it and earlier ones
  // no longer do.
  lancerTache(envoyer(++_generation, std::move(corps)), QStringLiteral("Paiement du crédit SMS"));
}

QCoro::Task<> SuiviPaiementSms::envoyer(quint64 generation, QJsonObject corps) {
  // The object may be destroyed during the wait; the pointer then reads null and is tested before
  // a member is touched.
  QPointer<SuiviPaiementSms> self(this);
  ReponseServeur r = co_await ServeurClient::instance().postJson(recuperation::kCheminPaiement, corps,
                                                                 horloge::delaiMs(30000));
  if (!self || generation != _generation) co_return;
  if (!r.lireJson()) {
    Q_EMIT echec(Echec::Connexion, {});
    co_return;
  }
  if (serveur::texte(r.json.value(QStringLiteral("ResponseStatus"))) != QLatin1String("Success")) {
    Q_EMIT echec(Echec::Refus, serveur::texte(r.json.value(QStringLiteral("ResponseError"))));
    co_return;
  }
  _transaction = serveur::texte(r.json.value(QStringLiteral("TransactionID")));
  if (_transaction.isEmpty()) {
    Q_EMIT echec(Echec::SansTransaction, {});
    co_return;
  }
  _secondes = kSecondes;
  // Created at the first accepted payment and reused later, so tic() is connected once; a second
  // connection would take two seconds off per tick.
  if (!_compte) {
    _compte = new Minuterie(this);
    _compte->setRepetee(true);
    connect(_compte, &Minuterie::ecoulee, this, &SuiviPaiementSms::tic);
  }
  if (!_sondage) {
    _sondage = new Minuterie(this);
    _sondage->setRepetee(true);
    connect(_sondage, &Minuterie::ecoulee, this, &SuiviPaiementSms::sonder);
  }
  _compte->demarrer(horloge::delaiMs(1000));
  _sondage->demarrer(horloge::delaiMs(5000));
  Q_EMIT attente();
}

void SuiviPaiementSms::tic() {
  // From 90, the first tick emits 89 and the 89th emits 1; the 90th reaches 0 and ends the wait.
  if (--_secondes > 0) {
    Q_EMIT seconde(_secondes);
    return;
  }
  arreter();
  if (!_termine) Q_EMIT delaiDepasse();
}

void SuiviPaiementSms::sonder() {
  if (_termine) {
    _sondage->arreter();
    return;
  }
  // A request still under way makes this tick skip rather than overlap it.
  if (_interrogation) return;
  lancerTache(interroger(_generation), QStringLiteral("Statut du paiement SMS"));
}

QCoro::Task<> SuiviPaiementSms::interroger(quint64 generation) {
  QPointer<SuiviPaiementSms> self(this);
  _interrogation = true;
  // Built before the wait: GCC 12 rejects a braced list inside a co_await expression.
  const ChampsFormulaire champs{{QStringLiteral("transactionId"), _transaction}};
  ReponseServeur r = co_await ServeurClient::instance().postFormulaire(recuperation::kCheminStatut, champs,
                                                                       horloge::delaiMs(10000));
  if (!self) co_return;
  // Cleared before the generation test, because a stale answer must free the flag too; otherwise
  // sonder() would skip its later ticks.
  _interrogation = false;
  // A failed or unreadable status is tried again at the next tick; an older payment's answer is dropped.
  if (generation != _generation || _termine || !r.lireJson()) co_return;
  const QString code = serveur::texte(r.json.value(QStringLiteral("code")));
  const QString message = serveur::texte(r.json.value(QStringLiteral("message")));
  if (code == QLatin1String("0") || code == QLatin1String("1")) {
    arreter();
    // Set before the signals, so a slot that reads termine() sees the finished state.
    _termine = true;
    if (code == QLatin1String("0"))
      Q_EMIT paye(message);
    else
      Q_EMIT refuse(message);
    co_return;
  }
  Q_EMIT enCours(message);
}
