/*
 * Defines the worker's and the subscriber's card screens on top of the common EcranCarte. Each
 * passes its card kind, titles and rows to the base, then starts it from its own constructor,
 * because the base builds the page through hooks these classes override. The worker's screen adds
 * two date switches that write to the shared state and are read back from it at each redraw. Both
 * are registered as pages that open from a map of named arguments.
 */
#include "cartes/cartes_screen.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "cartes/cartes_service.h"
#include "core/preferences_store.h"
#include "ui/navigateur.h"

namespace {
// A date switch of the worker card: its title over the stored date, or the line saying there is none.
QCheckBox* interrupteurDate(QVBoxLayout* col, const QString& titre, const char* nom, QLabel** texte) {
  // Both widgets are made without a parent and pass to the column's widget. `texte` must point to
  // a label pointer, which is set here for later redraws; its object name is the switch's with
  // "Texte" added, such as "switchNaissanceTexte".
  auto* c = new QCheckBox(titre);
  c->setObjectName(QString::fromLatin1(nom));
  col->addWidget(c);
  *texte = new QLabel;
  (*texte)->setObjectName(QString::fromLatin1(nom) + QStringLiteral("Texte"));
  (*texte)->setProperty("role", "discret");
  (*texte)->setTextFormat(Qt::PlainText);
  (*texte)->setContentsMargins(26, 0, 0, 0);
  col->addWidget(*texte);
  return c;
}
}  // namespace

CarteTravailleurScreen::CarteTravailleurScreen(Row travailleur, QList<Row> travailleurs, QWidget* parent)
    : EcranCarte(GenreCarte::travailleur, QStringLiteral("Carte de service"),
                 QStringLiteral("Photo de l'agent"), std::move(travailleur), std::move(travailleurs),
                 parent) {
  setObjectName(QStringLiteral("CarteTravailleurScreen"));
  // Last, and here rather than in the base constructor: during that one, a virtual call would
  // still reach the base's empty ajouterInformations and the switches would be missing.
  demarrer();
}

QCoro::Task<> CarteTravailleurScreen::stockerPhoto(QString fichier) {
  // The screen can be closed while the photo is being stored; the pointer then turns null and the
  // result is dropped.
  QPointer<CarteTravailleurScreen> self(this);
  const cartes::PhotoStockee photo = co_await cartes::stockerPhotoService(
      GenreCarte::travailleur, std::move(fichier), cartes::champ(_titulaire, "iu"));
  // Reached only on success. A failure leaves as an exception, so the holder's row keeps its
  // former photo, and _onPhotoPicked reports the reason.
  if (self) photo.ecrireDans(_titulaire);
}

// Creates the controls only; their state and texts are filled in by redessinerInformations, once
// the preferences are loaded.
void CarteTravailleurScreen::ajouterInformations(QVBoxLayout* col) {
  auto* titre = new QLabel(QStringLiteral("Informations sur la carte"));
  QFont f = titre->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.1);
  titre->setFont(f);
  col->addWidget(titre);
  _naissance =
      interrupteurDate(col, QStringLiteral("Date de naissance"), "switchNaissance", &_texteNaissance);
  _entree = interrupteurDate(col, QStringLiteral("Date d'entrée"), "switchEntree", &_texteEntree);
  // `clicked` comes from the user alone, unlike `toggled`. The setChecked calls of a redraw
  // therefore do not come back here to redraw and save again.
  connect(_naissance, &QCheckBox::clicked, this, [this](bool oui) {
    _etat.showNaissance = oui;
    redessiner();
    _etat.saveChoice(PreferencesStore::instance());
  });
  connect(_entree, &QCheckBox::clicked, this, [this](bool oui) {
    _etat.showEntree = oui;
    redessiner();
    _etat.saveChoice(PreferencesStore::instance());
  });
}

// The switches show the stored choice even when the date is missing; the line below then says so.
// The dates come from the active row, the one the preview draws.
void CarteTravailleurScreen::redessinerInformations() {
  _naissance->setChecked(_etat.showNaissance);
  _entree->setChecked(_etat.showEntree);
  const QString naissance = cartes::champ(_actif, "date_naissance");
  const QString entree = cartes::champ(_actif, "date_entree");
  const QString aucune = QStringLiteral("Non renseignée pour ce travailleur");
  _texteNaissance->setText(naissance.isEmpty() ? aucune : QStringLiteral("Né(e) le ") + naissance);
  _texteEntree->setText(entree.isEmpty() ? aucune : QStringLiteral("Depuis le ") + entree);
}

CarteAbonneScreen::CarteAbonneScreen(Row abonne, QList<Row> abonnes, QWidget* parent)
    : EcranCarte(GenreCarte::abonne, QStringLiteral("Carte de l'abonné"), QStringLiteral("Photo de l'abonné"),
                 std::move(abonne), std::move(abonnes), parent) {
  setObjectName(QStringLiteral("CarteAbonneScreen"));
  demarrer();
}

// Same steps as for the worker. The kind passed on selects the subscriber's endpoint, folder and
// table.
QCoro::Task<> CarteAbonneScreen::stockerPhoto(QString fichier) {
  QPointer<CarteAbonneScreen> self(this);
  const cartes::PhotoStockee photo = co_await cartes::stockerPhotoService(
      GenreCarte::abonne, std::move(fichier), cartes::champ(_titulaire, "iu"));
  if (self) photo.ecrireDans(_titulaire);
}

// The page names are the object names set by the constructors. A missing list argument becomes an
// empty list, which gives the screen for a single card.
void enregistrerPagesCartes() {
  Pages::enregistrer(QStringLiteral("CarteTravailleurScreen"), [](const QVariantMap& a) -> QWidget* {
    return new CarteTravailleurScreen(cartes::ligneArgument(a.value(QStringLiteral("travailleur"))),
                                      cartes::listeArgument(a.value(QStringLiteral("travailleurs"))));
  });
  Pages::enregistrer(QStringLiteral("CarteAbonneScreen"), [](const QVariantMap& a) -> QWidget* {
    return new CarteAbonneScreen(cartes::ligneArgument(a.value(QStringLiteral("abonne"))),
                                 cartes::listeArgument(a.value(QStringLiteral("abonnes"))));
  });
}
