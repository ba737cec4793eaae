/*
 * Keeps the salon's services on screen as cards and runs the form that adds or edits one.
 * recharger reads the active services into _services, copies them into _affiches and redraws;
 * filtrer narrows _affiches from the rows already read; dessiner builds the cards from _affiches.
 * Adding and editing share dialogue, which saves through salonDonnees and calls recharger once the
 * write is accepted. _categorieChoisie and _deviseChoisie carry the picks of the two combo boxes
 * from the form to its save handler, so dialogue sets them afresh each time it opens.
 */
#include "secteurs/salon/services_salon_screen.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/categories_produits.h"
#include "core/devises_entreprise.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "secteurs/salon/cadre_salon.h"
#include "secteurs/salon/echange_salon.h"
#include "secteurs/salon/salon_donnees.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/suivi_reception.h"

namespace servicesSalonScreen {
namespace {
// A stored price as a person types it ("25 000,00"), read back unchanged by the form.
QString prix(const Row& l) {
  // An unreadable price leaves the field empty instead of showing 0.
  const std::optional<double> v = lecteurNombre::valeur(l.value(QStringLiteral("prix")));
  return v ? montants::formatFr(*v) : QString();
}

// A stored percentage as it is typed: "40", "33,5".
QString pourcentage(const Row& l, const char* c) {
  const std::optional<double> v = lecteurNombre::valeur(l.value(QString::fromLatin1(c)));
  return v ? montants::formatQuantiteFr(*v) : QString();
}

// Adds a labelled combo box to l and returns it so that its signals can be connected; the visible
// label doubles as the accessible name.
QComboBox* choix(QVBoxLayout* l, QWidget* parent, const QString& libelle, const char* nom,
                 const QStringList& valeurs, const QString& courant) {
  l->addWidget(cadreSalon::libelle(libelle, nullptr, parent));
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(nom));
  c->setAccessibleName(libelle);
  c->setFocusPolicy(Qt::StrongFocus);
  c->addItems(valeurs);
  // indexOf gives -1 when courant is not among valeurs: the box then shows no selection instead of
  // passing off the first entry as the stored one.
  c->setCurrentIndex(int(valeurs.indexOf(courant)));
  l->addWidget(c);
  return c;
}
}  // namespace
}  // namespace servicesSalonScreen

// The same list fills the form's box and decides on saving whether a currency is kept, so the two
// cannot drift apart.
const QStringList& ServicesSalonScreen::devises() { return devisesEntreprise::toutes(); }

ServicesSalonScreen::ServicesSalonScreen(QWidget* parent)
    : RegistreSalon({.titre = QStringLiteral("Services"),
                     .indication = QStringLiteral("Rechercher par nom ou catégorie..."),
                     .vide = QStringLiteral("Aucun service trouvé"),
                     .nomVide = QStringLiteral("aucunService"),
                     .ajout = QStringLiteral("Ajouter un service"),
                     .pluriel = QStringLiteral("services"),
                     .erreur = QStringLiteral("Erreur services: "),
                     .tache = QStringLiteral("Services du salon"),
                     .questionSuppression = QStringLiteral("Voulez-vous vraiment supprimer ce service ?"),
                     .importer = echangeSalon::_importerServices,
                     .exporter = echangeSalon::_exporterServices},
                    parent) {
  setObjectName(QStringLiteral("ServicesSalonScreen"));
  salonDonnees::verifierCategories();
  // A failed read leaves _categories empty, and the services are still loaded after it.
  essayer([this] { _categories = salonDonnees::categories(salonDonnees::contexte()); });
  if (!_categories.isEmpty()) _categorieChoisie = _categories.first();
  recharger();
  // Categories are read again along with the services, because the form takes its choices from
  // _categories when it opens; one already open keeps the choices it was built with.
  suiviReception::suivre(this, {QStringLiteral("categories"), QStringLiteral("services_salon")}, [this] {
    essayer([this] { _categories = salonDonnees::categories(salonDonnees::contexte()); });
    recharger();
  });
  _recherche->setFocus();
}

void ServicesSalonScreen::recharger() {
  // On failure the earlier rows and cards stay as they were.
  if (!essayer([this] { _services = salonDonnees::servicesActifs(salonDonnees::contexte()); })) return;
  _affiches = _services;
  dessiner();
}

void ServicesSalonScreen::filtrer() {
  // Starts from _services and not from _affiches, so that shortening the search text brings rows
  // back without another read.
  _affiches = salonDonnees::filtrerServices(_services, _recherche->text());
  dessiner();
}

void ServicesSalonScreen::dessiner() {
  dessinerCartes(_affiches, [this](const Row& l) {
    auto* c = new QPushButton;
    c->setObjectName(QStringLiteral("service") + salonDonnees::texte(l, "id"));
    c->setProperty("role", "carte");
    c->setMinimumHeight(64);
    auto* lc = disposition::colonne(c, {14, 8, 8, 8});
    auto* haut = new QHBoxLayout;
    haut->addWidget(nomCarte(salonDonnees::texte(l, "nom_service"), c), 1);
    haut->addWidget(cadreSalon::libelle(salonDonnees::texte(l, "categorie"), "puce", c));
    const qint64 id = l.value(QStringLiteral("id")).toLongLong();
    haut->addWidget(boutonSupprimer(c, [this, id] { return _showDeleteDialog(id); }));
    lc->addLayout(haut);
    // Same fallback as in dialogue: a service stored without a currency is shown in USD.
    const QString devise =
        salonDonnees::texte(l, "devise").isEmpty() ? QStringLiteral("USD") : salonDonnees::texte(l, "devise");
    auto* prix = cadreSalon::libelle(
        QStringLiteral("💲 ") + montants::formatMontant(lecteurNombre::champ(l, "prix"), devise), "discret",
        c);
    prix->setObjectName(QStringLiteral("prix"));
    lc->addWidget(prix);
    // l is captured by value, as the row it refers to is replaced when the list reloads.
    connect(c, &QPushButton::clicked, this, [this, l] { _showEditDialog(l); });
    return c;
  });
}

// Runs while the user types in either percentage field. The rule itself is in
// complementPourcentage; an empty member of its answer means that field is left alone.
void ServicesSalonScreen::_updateComplementaryPercentage(QLineEdit* saisi, QLineEdit* autre,
                                                         const QString& texte) {
  const salonDonnees::Complement c = salonDonnees::complementPourcentage(texte, autre->text());
  // setText does not emit textEdited: a value written here does not run the other field's rule.
  if (c.autre) autre->setText(*c.autre);
  if (c.saisi) saisi->setText(*c.saisi);
}

// A null ligne means a new service, otherwise the form edits that row. The pointer serves only
// while the form is being built: open() returns at once and the row may be gone when the user
// saves, so the save handler holds copies of the id and the mode instead of ligne.
void ServicesSalonScreen::dialogue(const Row* ligne) {
  QVBoxLayout* l = nullptr;
  QDialog* d = cadreSalon::dialogue(
      this, ligne ? QStringLiteral("dialogueModif") : QStringLiteral("dialogueAjout"),
      ligne ? QStringLiteral("Modifier le service") : QStringLiteral("Ajouter un service"), &l);
  const auto val = [ligne](const char* c) { return ligne ? salonDonnees::texte(*ligne, c) : QString(); };
  const auto pourcentage = [ligne](const char* c) {
    return ligne ? servicesSalonScreen::pourcentage(*ligne, c) : QString();
  };
  QLineEdit* nom = cadreSalon::champ(l, d, QStringLiteral("Nom du service *"), "nom", val("nom_service"));
  // Set before the boxes are built, since they start on these values, and an untouched box emits
  // nothing that would set them later.
  if (ligne) {
    _categorieChoisie = val("categorie");
    const QString dev = val("devise");
    _deviseChoisie = dev.isEmpty() ? QStringLiteral("USD") : dev;
  } else {
    _categorieChoisie = _categories.value(0);
    _deviseChoisie = devisesEntreprise::deFirme();
  }
  QComboBox* cat = servicesSalonScreen::choix(
      l, d, QStringLiteral("Catégorie *"), "categorie",
      categoriesProduits::avecLaSienne(_categories, _categorieChoisie), _categorieChoisie);
  QLineEdit* prix = cadreSalon::champ(l, d, QStringLiteral("Prix *"), "prix",
                                      ligne ? servicesSalonScreen::prix(*ligne) : QString());
  QLineEdit* pc = cadreSalon::champ(l, d, QStringLiteral("% Coiffeur"), "pourcentageCoiffeur",
                                    pourcentage("pourcentage_coiffeur"));
  QLineEdit* pp = cadreSalon::champ(l, d, QStringLiteral("% Propriétaire"), "pourcentageProprietaire",
                                    pourcentage("pourcentage_proprietaire"));
  // This is a hint for input methods such as on-screen keyboards; the text itself is checked on
  // saving.
  for (QLineEdit* e : {prix, pc, pp}) e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  QComboBox* dev =
      servicesSalonScreen::choix(l, d, QStringLiteral("Devise"), "devise", devises(), _deviseChoisie);
  // activated fires on a user's pick and not on a change made by code.
  connect(cat, &QComboBox::activated, this, [this, cat](int i) { _categorieChoisie = cat->itemText(i); });
  connect(dev, &QComboBox::activated, this, [this, dev](int i) { _deviseChoisie = dev->itemText(i); });
  connect(pc, &QLineEdit::textEdited, this,
          [this, pc, pp](const QString& t) { _updateComplementaryPercentage(pc, pp, t); });
  connect(pp, &QLineEdit::textEdited, this,
          [this, pc, pp](const QString& t) { _updateComplementaryPercentage(pp, pc, t); });
  QPushButton* ok = cadreSalon::boutons(d, l, ligne ? QStringLiteral("Modifier") : QStringLiteral("Ajouter"),
                                        ligne ? "modifier" : "ajouterService");
  const qint64 id = ligne ? ligne->value(QStringLiteral("id")).toLongLong() : 0;
  connect(ok, &QPushButton::clicked, this, [this, d, nom, prix, pc, pp, id, ajout = ligne == nullptr] {
    // A stored currency outside the four stays as it is unless one was picked.
    const QString devise = devises().contains(_deviseChoisie) ? _deviseChoisie : QString();
    // When editing, an unlisted currency is passed on as an empty text; when adding, the firm's
    // currency takes its place.
    const salonDonnees::FicheService f{
        nom->text(),  _categorieChoisie, ajout && devise.isEmpty() ? devisesEntreprise::deFirme() : devise,
        prix->text(), pc->text(),        pp->text()};
    salonDonnees::IssueService issue{};
    if (!essayer([&] {
          issue = ajout ? salonDonnees::ajouterService(f) : salonDonnees::modifierService(id, f);
        })) {
      cadreSalon::message(this, QStringLiteral("Erreur lors de l'enregistrement du service"), true);
      return;
    }
    // A refusal keeps the dialog with what was typed and marks the field.
    using I = salonDonnees::IssueService;
    // Returns nothing, so that each check below can mark its field and leave the handler in one
    // statement.
    const auto refuser = [&](QLineEdit* champ, const QString& texte) {
      erreurChamp::montrer(champ, texte);
      champ->setFocus();
      cadreSalon::message(this, texte, true);
    };
    if (issue == I::NomVide) return refuser(nom, QStringLiteral("Le nom du service est obligatoire"));
    if (issue == I::PrixIllisible)
      return refuser(prix, QStringLiteral("Le prix n'est pas un nombre : « ") + prix->text().trimmed() +
                               QStringLiteral(" »"));
    if (issue == I::PrixInvalide) return refuser(prix, QStringLiteral("Le prix doit être supérieur à 0"));
    // The outcome carries no text, so the price is read again to get the wording of the refusal.
    if (issue == I::PrixRefuse) return refuser(prix, salonDonnees::lirePrix(prix->text()).refus);
    // One outcome stands for both percentages: each is read again in turn and the first one
    // refused is marked, the hairdresser's before the owner's.
    if (issue == I::PourcentageRefuse)
      for (const auto& [champ, libelle] :
           {std::pair{pc, QStringLiteral("% Coiffeur")}, std::pair{pp, QStringLiteral("% Propriétaire")}})
        if (const auto m = salonDonnees::lirePourcentage(champ->text(), libelle); !m)
          return refuser(champ, m.refus);
    d->accept();
    recharger();
    cadreSalon::message(this, ajout ? QStringLiteral("Service ajouté avec succès")
                                    : QStringLiteral("Service modifié avec succès"));
  });
  d->open();
  nom->setFocus();
}

void ServicesSalonScreen::_showAddDialog() { dialogue(nullptr); }
void ServicesSalonScreen::_showEditDialog(const Row& ligne) { dialogue(&ligne); }

// The callback holds the id by value, and a failed delete ends it before the reload and the
// success message.
QCoro::Task<> ServicesSalonScreen::_showDeleteDialog(qint64 id) {
  return confirmerSuppression([this, id] {
    if (!essayer([id] { salonDonnees::supprimerService(id); })) return;
    recharger();
    cadreSalon::message(this, QStringLiteral("Service supprimé avec succès"));
  });
}
