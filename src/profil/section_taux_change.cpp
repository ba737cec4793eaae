/*
 * Shows two rate fields, buying and selling, built by the same champ function with different keys.
 * A rate travels from the field through tauxChange for checking, then to the preference store,
 * then to the shared settings, and a notice closes a successful save.
 */
#include "profil/section_taux_change.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/preferences_store.h"
#include "core/taux_change.h"
#include "profil/interrupteur_appareil.h"
#include "profil/notice_profil.h"
#include "profil/reglages_profil.h"
#include "ui/bouton.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"

SectionTauxChange::SectionTauxChange(ReglagesProfil& reglages, QWidget* parent)
    : QWidget(parent), _r(reglages) {
  QVBoxLayout* l = interrupteurAppareil::colonne(this);
  l->addSpacing(20);
  l->addWidget(champ(QStringLiteral("taux_achat"), QStringLiteral("Taux d'Achat"),
                     QStringLiteral("Taux d'achat enregistré")));
  l->addWidget(champ(QStringLiteral("taux_vente"), QStringLiteral("Taux de Vente"),
                     QStringLiteral("Taux de vente enregistré")));
}

QWidget* SectionTauxChange::champ(const QString& cle, const QString& libelle, const QString& notice) {
  auto* w = new QWidget(this);
  auto* l = disposition::colonne(w, {}, 4);
  auto* lib = new QLabel(libelle, w);
  l->addWidget(lib);
  auto* rangee = disposition::ligne(6);
  auto* e = new QLineEdit(_r.texte(cle), w);
  e->setObjectName(QStringLiteral("champ_") + cle);
  e->setAccessibleName(libelle);
  // This only suggests a number keyboard on devices that have an on-screen one; other text can
  // still be typed, and tauxChange::saisie does the checking.
  e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  lib->setBuddy(e);
  rangee->addWidget(e, 1);
  auto* enregistrer = bouton::outil(QStringLiteral("💾"), QStringLiteral("Enregistrer"), w,
                                    QStringLiteral("enregistrer_") + cle, "icone-accent");
  enregistrer->setAccessibleName(QStringLiteral("Enregistrer ") + libelle);
  rangee->addWidget(enregistrer);
  l->addLayout(rangee);
  // Typing alone stores nothing; the save icon (or Enter) stores the rate once checked, or clears it.
  const auto sauver = [this, e, cle, libelle, notice] {
    // Stays empty for a blank field: an entry of spaces skips the check and stores an empty text,
    // which is how a rate is cleared.
    QString garde;
    if (!e->text().trimmed().isEmpty()) {
      const lecteurNombre::MontantSaisi taux = tauxChange::saisie(e->text(), libelle, 0);
      erreurChamp::montrer(e, taux.refus);
      if (!taux) return;
      garde = tauxChange::texteGarde(*taux);
    }
    // Also reached by a blank field, so a refusal shown earlier goes away when the field is
    // emptied and saved.
    erreurChamp::effacer(e);
    try {
      PreferencesStore::instance().setString(cle, garde);
    } catch (const std::exception&) {
      return;
    }
    // Reached only once the write has succeeded, so the shared settings do not get ahead of the
    // stored rate.
    _r.textes.insert(cle, garde);
    noticeProfil::montrer(this, notice, noticeProfil::Ton::Defaut, 4000);
  };
  connect(enregistrer, &QToolButton::clicked, this, sauver);
  connect(e, &QLineEdit::returnPressed, this, sauver);
  return w;
}
