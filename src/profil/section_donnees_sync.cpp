/*
 * Lets the user switch this device between online-only and local data, and turn automatic sending
 * on or off. A click first puts the box back to its old position; the handler then writes the
 * preference and moves the box once the write reports success. The online-only switch runs as a
 * coroutine: it probes the server, then opens the sending dialog when going online-only, or starts
 * an import of recent days when going back to local data. The settings object is held by
 * reference, so it must outlive the section, and it is updated after a successful write.
 */
#include "profil/section_donnees_sync.h"

#include <QCheckBox>
#include <QPointer>
#include <QVBoxLayout>

#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "profil/elements_reglage.h"
#include "profil/interrupteur_appareil.h"
#include "profil/notice_profil.h"
#include "profil/reglages_profil.h"
#include "profil/tuile_reglage.h"
#include "sync/auto_sync_service.h"
#include "sync/envoi_sync_dialog.h"
#include "sync/import_periode.h"
#include "ui/badge_conflits.h"
#include "ui/disposition.h"

namespace {
const QString kCleInternetOnly = QStringLiteral("internet_only");
// In seconds, because it is handed to QDateTime::addSecs: 7 * 24 * 3600 = 604800.
constexpr qint64 kSeptJoursS = 7 * 24 * 3600;

// Takes the guarded pointer so that the coroutine can report after a wait without testing it
// first: once the section is destroyed, the text is dropped.
void noticeDonnees(const QPointer<SectionDonneesSync>& section, const QString& texte, noticeProfil::Ton ton) {
  if (section) noticeProfil::montrer(section, texte, ton);
}

}  // namespace

SectionDonneesSync::SectionDonneesSync(ReglagesProfil& reglages, QWidget* parent)
    : QWidget(parent), _r(reglages) {
  auto* l = disposition::colonne(this, {}, 12);
  _internetOnly = elementsReglage::ligneInterrupteur(this, l, QStringLiteral("interrupteur_internet_only"),
                                                     QStringLiteral("Dépendre à 100% d'internet"), {},
                                                     _r.oui(kCleInternetOnly));
  // clicked comes from the user's action and not from setChecked, so putting the box back inside
  // the handler does not start a second sequence.
  connect(_internetOnly, &QCheckBox::clicked, this, [this](bool on) {
    // The switch keeps its old position for the whole sequence.
    _internetOnly->setChecked(!on);
    lancerTache(basculerInternetOnly(on), QStringLiteral("Mode de données"));
  });
  _autoSync = elementsReglage::ligneInterrupteur(this, l, QStringLiteral("interrupteur_auto_sync_active"),
                                                 QStringLiteral("Envoi automatique des données en ligne"), {},
                                                 _r.oui(QStringLiteral("auto_sync_active")));
  connect(_autoSync, &QCheckBox::clicked, this, [this](bool on) {
    _autoSync->setChecked(!on);
    basculerAutoSync(on);
  });
  QWidget* carte =
      tuileReglage::carte(this, QStringLiteral("entreeDonneesEnLigne"), QStringLiteral("☁"),
                          QStringLiteral("Données en ligne (statistiques)"),
                          QStringLiteral("Voir les enregistrements non encore envoyés et forcer l'envoi"),
                          QStringLiteral("SyncStatsScreen"), 0);
  // The firm's open conflicts, under the tile, only while there are some; a tap opens their list.
  auto* conflits = new BadgeConflits(carte, true);
  conflits->setObjectName(QStringLiteral("conflitsDonneesEnLigne"));
  carte->layout()->addWidget(conflits);
  carte->layout()->setAlignment(conflits, Qt::AlignLeft);
  l->addWidget(carte);
}

// Two branches follow one probe, whose result is reused to the end. Going online-only, the sending
// dialog and the count come before the preference is written, so the old mode is still stored
// while data is being sent. Going local, the preference is written first and the import follows.
QCoro::Task<> SectionDonneesSync::basculerInternetOnly(bool on) {
  // The writes happen even when the profile was closed meanwhile; only what is shown needs it.
  QPointer<SectionDonneesSync> self(this);
  AutoSyncService& moteur = AutoSyncService::instance();
  auto& prefs = PreferencesStore::instance();
  const bool joignable = co_await moteur._ping();
  if (on) {
    if (joignable) {
      // The dialog is opened on a section that is still on screen; when the profile is closed or
      // hidden it is skipped, and the count below still decides which notice applies.
      if (self && self->isVisible()) co_await montrerDialogueEnvoiSync(self);
      // The notice tells what is really left to send, whatever the dialog's outcome.
      co_await moteur.refreshCounts();
      if (moteur.status().pendingTotal == 0)
        noticeDonnees(self, QStringLiteral("Données locales envoyées en ligne."), noticeProfil::Ton::Succes);
      else
        noticeDonnees(
            self,
            QStringLiteral(
                "Mode 100% internet activé, mais des données locales n'ont pas encore été envoyées. "
                "Pensez à « Données en ligne » → Tout envoyer maintenant."),
            noticeProfil::Ton::Attention);
    } else {
      noticeDonnees(
          self,
          QStringLiteral(
              "Mode 100% internet activé, mais la connexion est absente : les données locales n'ont "
              "pas été envoyées. Pensez à « Données en ligne » → Tout envoyer maintenant."),
          noticeProfil::Ton::Attention);
    }
    const bool ecrit = interrupteurAppareil::ecrire(kCleInternetOnly, true);
    if (!self) co_return;
    if (ecrit) afficherMode(true);
    Q_EMIT basculeTerminee();
    co_return;
  }

  const bool ecrit = interrupteurAppareil::ecrire(kCleInternetOnly, false);
  // The rebase flag, the box and the import all hang on this write: if it fails, the box stays
  // ticked and nothing is imported.
  if (ecrit) {
    // The next local-mode tick reconciles the local stock with the server's.
    prefs.setBool(QStringLiteral("stock_rebase_requis"), true);
    if (self) afficherMode(false);
  }
  if (ecrit && joignable) {
    const QString secteur = prefs.texte(QStringLiteral("secteur"));
    const QDateTime maintenant = horloge::maintenant();
    // The tests run left to right, so lancer is not reached with a destroyed section. Started on 8
    // May at 14:03, the range runs from 1 May 14:03 to 8 May 14:03, barring a clock change.
    const bool lance = self && self->isVisible() &&
                       importPeriode::lancer(self, maintenant.addSecs(-kSeptJoursS), maintenant, secteur);
    if (lance)
      noticeDonnees(self,
                    QStringLiteral(
                        "Mode hors ligne activé : les données des 7 derniers jours ont été importées sur cet "
                        "appareil."),
                    noticeProfil::Ton::Succes);
    else
      noticeDonnees(self,
                    QStringLiteral(
                        "Mode hors ligne activé : importez les données plus tard depuis « Données en ligne » "
                        "(onglet Importer)."),
                    noticeProfil::Ton::Attention);
  } else if (ecrit) {
    noticeDonnees(
        self,
        QStringLiteral(
            "Mode hors ligne activé, mais la connexion est absente : importez les données plus tard "
            "depuis « Données en ligne » (onglet Importer)."),
        noticeProfil::Ton::Attention);
  }
  // Sent after a failed write too: it marks the end of the sequence, not a change of mode.
  if (self) Q_EMIT basculeTerminee();
}

// Called after a successful write, to bring the loaded settings and the box in line with what is
// stored.
void SectionDonneesSync::afficherMode(bool on) {
  _r.interrupteurs.insert(kCleInternetOnly, on);
  _internetOnly->setChecked(on);
}

// A failed write returns before anything else is touched, which leaves the box on the old position
// the click handler gave it back.
void SectionDonneesSync::basculerAutoSync(bool on) {
  if (!interrupteurAppareil::ecrire(QStringLiteral("auto_sync_active"), on)) return;
  _r.interrupteurs.insert(QStringLiteral("auto_sync_active"), on);
  _autoSync->setChecked(on);
  // Switching off only writes: the engine stops sending at its next check.
  if (on) AutoSyncService::instance().kick();
}
