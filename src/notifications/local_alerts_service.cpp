/*
 * Raises daily reminders from one shared state. Each reprogrammer call runs _init, stores its
 * latest text or count and makes sure the single timer exists; _tick then compares the clock with
 * the slots and hands a due text to the set notifier, else to the desktop area, else to the log.
 * The preferences keep the day each slot was last raised, so a restart does not repeat it. The
 * area opener must be set before the first reprogrammer call, since _init looks for it only once.
 */
#include "notifications/local_alerts_service.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QTimer>
#include <exception>

#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preferences_store.h"

namespace {
struct EtatAlertes {
  bool initialise = false;
  // The application object owns the timer and deletes it, while this static state lives on: the
  // QPointer then turns null instead of dangling.
  QPointer<QTimer> timer;
  int pending = 0;
  QString matin;
  QString recettes;
  LocalAlertsService::Notificateur notificateur;
  LocalAlertsService::OuvertureZone ouvertureZone;
  LocalAlertsService::Notificateur zone;
};

EtatAlertes& etatAlertes() {
  static EtatAlertes e;
  return e;
}

// Reached only when no notifier is set. An area that is absent or failed to open leaves zone
// empty, so the reminder goes to the log.
void notifierBureau(int id, const QString& titre, const QString& corps) {
  auto& e = etatAlertes();
  if (!e.zone) {
    qInfo().noquote() << QStringLiteral("[LocalAlerts] ") + titre + QStringLiteral(" : ") + corps;
    return;
  }
  e.zone(id, titre, corps);
}

struct CreneauAlerte {
  int heure;
  int id;
  const char* titre;
  const char* cle;
};
}  // namespace

QString LocalAlertsService::textePending(int nombre) {
  // Zero or less gives an empty text, which _tick takes as no reminder.
  if (nombre <= 0) return {};
  if (nombre == 1) return QStringLiteral("1 enregistrement attend d'être envoyé en ligne.");
  return QString::number(nombre) + QStringLiteral(" enregistrements attendent d'être envoyés en ligne.");
}

void LocalAlertsService::setNotificateur(Notificateur n) { etatAlertes().notificateur = std::move(n); }

void LocalAlertsService::setOuvertureZone(OuvertureZone ouverture) {
  etatAlertes().ouvertureZone = std::move(ouverture);
}

void LocalAlertsService::_init() {
  auto& e = etatAlertes();
  if (e.initialise) return;
  // Set before the attempt: an opening that throws is logged once and not tried again until
  // reinitialiser.
  e.initialise = true;
  try {
    if (e.notificateur || !e.ouvertureZone) return;
    e.zone = e.ouvertureZone();
  } catch (const std::exception& x) {
    qWarning().noquote() << QStringLiteral("LocalAlerts init: ") + QString::fromUtf8(x.what());
  }
}

void LocalAlertsService::_ensureDesktopTimer() {
  auto& e = etatAlertes();
  // A live timer is left alone, so frequent calls do not push back the next tick.
  if (e.timer) return;
  e.timer = new QTimer(QCoreApplication::instance());
  e.timer->setInterval(horloge::delaiMs(kIntervalleMs));
  QObject::connect(e.timer, &QTimer::timeout, e.timer, [] { _tick(); });
  e.timer->start();
}

// The count replaces the previous one and is worded only at the tick; 0 silences both pending
// slots.
void LocalAlertsService::reprogrammerAlertesPending(int nombre) {
  _init();
  etatAlertes().pending = nombre;
  try {
    _ensureDesktopTimer();
  } catch (const std::exception& x) {
    qWarning().noquote() << QStringLiteral("LocalAlerts pending: ") + QString::fromUtf8(x.what());
  }
}

// Replaces the previous text; an empty one silences the slot.
void LocalAlertsService::reprogrammerAlerteMatin(const QString& texte) {
  _init();
  etatAlertes().matin = texte;
  try {
    _ensureDesktopTimer();
  } catch (const std::exception& x) {
    qWarning().noquote() << QStringLiteral("LocalAlerts matin: ") + QString::fromUtf8(x.what());
  }
}

void LocalAlertsService::reprogrammerAlerteRecettes(const QString& texte) {
  _init();
  etatAlertes().recettes = texte;
  try {
    _ensureDesktopTimer();
  } catch (const std::exception& x) {
    qWarning().noquote() << QStringLiteral("LocalAlerts recettes: ") + QString::fromUtf8(x.what());
  }
}

void LocalAlertsService::_tick() {
  static const CreneauAlerte creneaux[] = {
      {15, 9101, "Données non envoyées en ligne", "alerte_pend15_jour"},
      {18, 9102, "Données non envoyées en ligne", "alerte_pend18_jour"},
      {7, 9103, "Alerte stock", "alerte_matin_jour"},
      {19, 9104, "Recettes du jour", "alerte_recettes_jour"},
  };
  auto& e = etatAlertes();
  try {
    const QDateTime maintenant = horloge::maintenant().toLocalTime();
    const QString jour = maintenant.date().toString(formatsDate::kJourStocke);
    const QString pending = textePending(e.pending);
    auto& p = PreferencesStore::instance();
    for (const CreneauAlerte& c : creneaux) {
      const QString& corps = c.id == 9103 ? e.matin : c.id == 9104 ? e.recettes : pending;
      // The whole hour counts: a count received at 15:20 is raised at the next tick, one received
      // at 16:00 waits for the 18 h slot.
      if (maintenant.time().hour() != c.heure || corps.isEmpty()) continue;
      const QString cle = QString::fromLatin1(c.cle);
      // Once raised, the slot holds today's date, so the remaining ticks of the hour pass over it.
      if (p.texte(cle) == jour) continue;
      // Stored before showing: a notification that fails is not retried that day.
      p.setString(cle, jour);
      // Caught slot by slot, so one failing notification does not stop the slots after it.
      try {
        const QString titre = QString::fromUtf8(c.titre);
        if (e.notificateur)
          e.notificateur(c.id, titre, corps);
        else
          notifierBureau(c.id, titre, corps);
      } catch (...) {
        qWarning().noquote() << QStringLiteral("Alerte du jour non montrée : ") +
                                    texteErreurCourante(std::current_exception());
      }
    }
  } catch (...) {
    qWarning().noquote() << QStringLiteral("Alertes du jour non vérifiées : ") +
                                texteErreurCourante(std::current_exception());
  }
}

bool LocalAlertsService::timerActif() { return etatAlertes().timer && etatAlertes().timer->isActive(); }

void LocalAlertsService::reinitialiser() {
  auto& e = etatAlertes();
  // Deleted before the reset: clearing the QPointer alone would leave the timer ticking under the
  // application object.
  delete e.timer.data();
  e = EtatAlertes{};
}
