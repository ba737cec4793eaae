/*
 * Edits the price and currency proposed for a new savings card and stores them without a save
 * button. The price is checked at each keystroke and stored when it is accepted, while a refused
 * text is marked in the field and leaves the stored price alone. The currency is stored as soon as
 * it is picked. The loaded settings, shared by reference, give the starting values and are updated
 * along with the preferences.
 */
#include "profil/section_epargne_carte.h"

#include <QComboBox>
#include <QDebug>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/devises_entreprise.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"
#include "profil/elements_reglage.h"
#include "profil/reglages_profil.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/police.h"

SectionEpargneCarte::SectionEpargneCarte(ReglagesProfil& reglages, QWidget* parent)
    : QWidget(parent), _r(reglages) {
  auto* l = disposition::colonne(this, {}, 8);
  auto* titre = new QLabel(QStringLiteral("Prix de la carte d'épargne"), this);
  police::gras(titre);
  l->addWidget(titre);
  l->addWidget(elementsReglage::aide(
      this, QStringLiteral(
                "Montant proposé par défaut à l'achat d'une nouvelle carte (modifiable à la création).")));

  auto* libPrix = new QLabel(QStringLiteral("💵  Prix de la carte"), this);
  l->addWidget(libPrix);
  _prix = new QLineEdit(_r.texte(QStringLiteral("prix_carte_epargne")), this);
  _prix->setObjectName(QStringLiteral("champPrixCarteEpargne"));
  _prix->setAccessibleName(QStringLiteral("Prix de la carte"));
  _prix->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  libPrix->setBuddy(_prix);
  l->addWidget(_prix);
  // textEdited is sent for the user's typing but not for setText, so filling the field from code
  // stores nothing.
  connect(_prix, &QLineEdit::textEdited, this, &SectionEpargneCarte::surPrix);

  auto* libDevise = new QLabel(QStringLiteral("💱  Devise de la carte"), this);
  l->addWidget(libDevise);
  _devise = new QComboBox(this);
  _devise->setObjectName(QStringLiteral("choixDeviseCarte"));
  _devise->setAccessibleName(QStringLiteral("Devise de la carte"));
  _devise->addItems(devisesEntreprise::toutes());
  // findText returns -1 for a currency that is not in the list; max turns that into 0, so the
  // first entry is shown. Nothing is written, as textActivated answers to the user's choice alone.
  _devise->setCurrentIndex(std::max(0, _devise->findText(_r.texte(QStringLiteral("devise_carte")))));
  libDevise->setBuddy(_devise);
  l->addWidget(_devise);
  connect(_devise, &QComboBox::textActivated, this, [this](const QString& devise) {
    // Shown first, then written.
    _r.textes.insert(QStringLiteral("devise_carte"), devise);
    try {
      PreferencesStore::instance().setString(QStringLiteral("devise_carte"), devise);
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Devise de la carte non enregistrée : ") + texteErreur(e);
    }
  });
}

void SectionEpargneCarte::surPrix(const QString& texte) {
  const QString prix = texte.trimmed();
  // A price that is no amount would reach the card screens as 0 or below: it is refused, not stored.
  lecteurNombre::ReglesMontant facultatif;
  // Lets the field be emptied: an empty price is accepted and stored as an empty text.
  facultatif.videVautZero = true;
  const lecteurNombre::MontantSaisi lu =
      lecteurNombre::montant(prix, QStringLiteral("Prix de la carte"), facultatif);
  if (!lu) {
    // After the field's own clearing of its mark, which runs on the same edit; not if typed over since.
    QMetaObject::invokeMethod(
        this,
        [this, prix, refus = lu.refus] {
          // The call is queued, so the user may have typed again meanwhile; the refusal is shown
          // only if it still concerns the text in the field.
          if (_prix->text().trimmed() == prix) erreurChamp::montrer(_prix, refus);
        },
        Qt::QueuedConnection);
    return;
  }
  erreurChamp::effacer(_prix);
  try {
    // The trimmed text is stored, not the parsed number. If the write throws, the loaded settings
    // keep the previous price.
    PreferencesStore::instance().setString(QStringLiteral("prix_carte_epargne"), prix);
    _r.textes.insert(QStringLiteral("prix_carte_epargne"), prix);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Prix de la carte non enregistré : ") + texteErreur(e);
  }
}
