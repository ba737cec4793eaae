/*
 * Fills in the taxpayer side of the register screen that RegistreTaxesScreen provides: its texts,
 * the content of a card, the add and edit form, and the save. remplirFormulaire() creates the
 * input fields and keeps guarded pointers to them, and fiche() reads them back as one record for
 * both verifier() and enregistrer(). An iu that is present means an edit and an absent one means
 * an add. On an edit the code is shown as fixed text and is taken again from the listed row when
 * saving.
 */
#include "secteurs/taxes/contribuables_taxes_screen.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "clients/feuilles_clients.h"
#include "core/en_texte.h"
#include "core/taches.h"
#include "ui/avis.h"

namespace contribuablesTaxesScreen {
namespace {

// Pre-fills the field after the shared helper has made it. The layout must already belong to a
// widget, because its parentWidget() is passed on.
QLineEdit* champ(QVBoxLayout* corps, const QString& libelle, const QString& nom, const QString& valeur) {
  QLineEdit* c = feuillesClients::champ(corps->parentWidget(), corps, libelle, nom);
  c->setText(valeur);
  return c;
}
}  // namespace
}  // namespace contribuablesTaxesScreen

ContribuablesTaxesScreen::ContribuablesTaxesScreen(QWidget* parent)
    : RegistreTaxesScreen(
          {&taxesDonnees::kContribuables, QStringLiteral("Contribuables"),
           QStringLiteral("Rechercher (nom, code, téléphone)..."), QStringLiteral("Aucun contribuable"),
           QStringLiteral("Erreur: "), QStringLiteral("Supprimer ce contribuable ?"),
           QStringLiteral("Contribuable supprimé")},
          parent) {
  setObjectName(QStringLiteral("ContribuablesTaxesScreen"));
}

QString ContribuablesTaxesScreen::titreCarte(const Row& l) const {
  return enTexte::champ(l, "nom_contribuable");
}

// Empty values give no line at all: a row with only a telephone gives a single detail.
QStringList ContribuablesTaxesScreen::detailsCarte(const Row& l) const {
  QStringList d;
  if (!enTexte::champ(l, "code_contribuable").isEmpty())
    d << QStringLiteral("Code: ") + enTexte::champ(l, "code_contribuable");
  for (const char* cle : {"categorie", "telephone"})
    if (!enTexte::champ(l, cle).isEmpty()) d << enTexte::champ(l, cle);
  return d;
}

// The badge shows the first letter in capitals, so "dupont" gives "D"; a row without a name gets
// "C".
QWidget* ContribuablesTaxesScreen::badge(const Row& l) {
  const QString nom = enTexte::champ(l, "nom_contribuable");
  auto* b = new QLabel(nom.isEmpty() ? QStringLiteral("C") : nom.left(1).toUpper());
  b->setObjectName(QStringLiteral("badge"));
  // The side of 36 goes with the 18px radius in the style below: half the side makes the label a
  // circle.
  b->setFixedSize(36, 36);
  b->setAlignment(Qt::AlignCenter);
  b->setStyleSheet(
      QStringLiteral("border-radius: 18px; background: palette(highlight); color: white; "
                     "font-weight: 600;"));
  return b;
}

void ContribuablesTaxesScreen::remplirFormulaire(QVBoxLayout* corps, QDialog* feuille,
                                                 const std::optional<Row>& ligne) {
  // An add works on an empty Row, so the same field code serves both cases.
  const Row l = ligne.value_or(Row());
  auto* titre = new QLabel(ligne ? QStringLiteral("Modifier le contribuable")
                                 : QStringLiteral("Ajouter un contribuable"));
  titre->setProperty("role", "titre");
  corps->addWidget(titre);
  _nom = contribuablesTaxesScreen::champ(corps, QStringLiteral("Nom du contribuable *"),
                                         QStringLiteral("nom"), enTexte::champ(l, "nom_contribuable"));
  _categorie = contribuablesTaxesScreen::champ(corps, QStringLiteral("Catégorie"),
                                               QStringLiteral("categorie"), enTexte::champ(l, "categorie"));
  if (ligne) {
    auto* code = new QLabel(QStringLiteral("Code contribuable (non modifiable)\n") +
                            enTexte::champ(l, "code_contribuable"));
    code->setObjectName(QStringLiteral("codeFixe"));
    code->setProperty("role", "encadre");
    corps->addWidget(code);
    // With no code field on an edit, fiche() returns an empty code and enregistrer() fills it from
    // the row.
    _code = nullptr;
  } else {
    // An add starts from a generated code that the user may replace; verifier() refuses it if it
    // is blanked.
    _code = contribuablesTaxesScreen::champ(corps, QStringLiteral("Code contribuable *"),
                                            QStringLiteral("code"), taxesDonnees::codeParDefaut());
  }
  _telephone = contribuablesTaxesScreen::champ(corps, QStringLiteral("Téléphone"),
                                               QStringLiteral("telephone"), enTexte::champ(l, "telephone"));
  _telephone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  _adresse = contribuablesTaxesScreen::champ(corps, QStringLiteral("Adresse"), QStringLiteral("adresse"),
                                             enTexte::champ(l, "adresse"));
  auto* bouton = new QPushButton(ligne ? QStringLiteral("Modifier") : QStringLiteral("Enregistrer"));
  bouton->setObjectName(QStringLiteral("enregistrer"));
  bouton->setProperty("role", "succes");
  corps->addWidget(bouton);
  std::optional<QString> iu;
  if (ligne) iu = enTexte::champ(l, "iu");
  // The sheet may be gone by the time the save ends, so the task receives a guarded pointer.
  QPointer<QDialog> f(feuille);
  connect(bouton, &QPushButton::clicked, this,
          [this, f, iu] { lancerTache(sauver(f, iu), QStringLiteral("Contribuables")); });
}

FicheContribuable ContribuablesTaxesScreen::fiche() const {
  // A field that is null reads as empty. Trimming makes a name of spaces count as missing.
  const auto t = [](const QPointer<QLineEdit>& c) { return c ? c->text().trimmed() : QString(); };
  return {t(_nom), t(_categorie), t(_code), t(_telephone), t(_adresse)};
}

// Returns the first problem found, or an empty string when the form can be saved. The code is
// checked only for an add, since an edit has no field for it.
QString ContribuablesTaxesScreen::verifier(bool ajout) const {
  const FicheContribuable f = fiche();
  if (f.nom.isEmpty()) return QStringLiteral("Nom requis");
  if (ajout && f.code.isEmpty()) return QStringLiteral("Code contribuable requis");
  return {};
}

QCoro::Task<bool> ContribuablesTaxesScreen::enregistrer(std::optional<QString> iu) {
  // The fields are read before the co_await, while the form still holds what the user entered.
  FicheContribuable f = fiche();
  // An edit sends the row's unchanged code.
  if (iu)
    for (const Row& l : affichees())
      if (enTexte::champ(l, "iu") == *iu) f.code = enTexte::champ(l, "code_contribuable");
  const ContexteTaxes c = contexte();
  const bool fait = co_await taxesDonnees::enregistrerContribuable(c, iu, f);
  // A false result is reported as a duplicate code; an exception is not caught here and goes on to
  // the caller.
  if (!fait) Avis::erreur(QStringLiteral("Code contribuable déjà utilisé"), Avis::kDureeCourteMs, window());
  co_return fait;
}

QString ContribuablesTaxesScreen::enregistre(bool ajout) const {
  return ajout ? QStringLiteral("Contribuable ajouté") : QStringLiteral("Contribuable modifié");
}
