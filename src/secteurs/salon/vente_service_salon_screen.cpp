/*
 * Loads the services and hairdressers of the current branch, shows the services as cards, and
 * sells one through a modal sheet. `_loadData` fills `_services` and `_coiffeurs`,
 * `_filterServices` derives `_affiches` from the search text, and `dessiner` builds the cards from
 * `_affiches` alone, so whatever changes that list must redraw afterwards. The same `_loadData` is
 * handed to `suiviReception::suivre` to refresh the page. A card opens `_openBottomSheet`, which
 * previews the total while the user types, saves one sale line, then passes the saved row to the
 * printing page.
 */
#include "secteurs/salon/vente_service_salon_screen.h"

#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "auth/permissions_utilisateur.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "rapports/rapport_ventes_dialog.h"
#include "secteurs/salon/cadre_salon.h"
#include "secteurs/salon/ligne_vente_salon.h"
#include "secteurs/salon/salon_donnees.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/cadre_registre.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"

namespace venteServiceSalonScreen {
namespace {
// A service whose `devise` reads as empty is priced in USD. The cards and the sheet both get their
// currency here, so a price can't change currency between the two.
QString devise(const Row& s) {
  const QString d = salonDonnees::texte(s, "devise");
  return d.isEmpty() ? QStringLiteral("USD") : d;
}

// A line of the sheet: the label at the left, the value at the right.
QLabel* ligneInfo(QVBoxLayout* l, QWidget* parent, const QString& libelle, const QString& valeur,
                  bool isTotal) {
  auto* rangee = new QHBoxLayout;
  auto* g = cadreSalon::libelle(libelle, nullptr, parent);
  auto* d = cadreSalon::libelle(valeur, isTotal ? "etat-texte" : nullptr, parent);
  // The theme's green, readable on both backgrounds.
  if (isTotal) d->setProperty("genre", "succes");
  QFont f = d->font();
  f.setPixelSize(isTotal ? 20 : 16);
  f.setBold(isTotal);
  d->setFont(f);
  // The stretch goes to the label, which pushes the value against the right edge.
  rangee->addWidget(g, 1);
  rangee->addWidget(d);
  l->addLayout(rangee);
  // Returned so that the caller can rewrite the value: the Total row is created empty and filled
  // at each recalculation.
  return d;
}
}  // namespace
}  // namespace venteServiceSalonScreen

// Built at the first call and kept for the life of the program, so the returned reference stays
// valid. The chosen text itself goes into the sale's `modePaiement`, so rewording an entry also
// changes what new sales carry.
const QStringList& VenteServiceSalonScreen::modesPaiement() {
  static const QStringList m{QStringLiteral("Cash"), QStringLiteral("Carte"), QStringLiteral("Mobile Money"),
                             QStringLiteral("Virement")};
  return m;
}

VenteServiceSalonScreen::VenteServiceSalonScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("VenteServiceSalonScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  QMenu* menu = nullptr;
  // The title bar hands back the company label and the menu through its last two arguments; the
  // menu must be set here before the loop below adds its actions.
  racine->addWidget(cadreRegistre::barreTitre(this, QStringLiteral("Prestations"), &_entreprise, &menu));
  const QStringList entrees{QStringLiteral("Importer les recettes"), QStringLiteral("Exporter les recettes"),
                            QStringLiteral("Historique des Ventes - Recettes"),
                            QStringLiteral("Rapport des Recettes"), QStringLiteral("Factures")};
  // `choisirMenu` receives the position in `entrees`, not the text: reordering or inserting an
  // entry means changing its switch too.
  for (int i = 0; i < entrees.size(); ++i) menu->addAction(entrees[i], this, [this, i] { choisirMenu(i); });
  auto* zone = new QWidget(this);
  auto* lz = disposition::colonne(zone, {16, 10, 16, 0});
  _recherche = cadreRegistre::champRecherche(zone, QStringLiteral("Rechercher un service..."));
  lz->addWidget(_recherche);
  racine->addWidget(zone);
  const cadreRegistre::Liste liste = cadreRegistre::liste(
      this,
      [](QWidget* porteur) {
        auto* vide = cadreSalon::libelle(QStringLiteral("Aucun service disponible"), "discret", porteur);
        vide->setObjectName(QStringLiteral("aucunService"));
        return vide;
      },
      Qt::AlignHCenter);
  _pile = liste.pile;
  _cartes = liste.cartes;
  _vide = liste.vide;
  racine->addWidget(_pile, 1);
  connect(_recherche, &QLineEdit::textChanged, this, &VenteServiceSalonScreen::_filterServices);

  _entreprise->setText(
      PreferencesStore::instance().texte(QStringLiteral("entreprise"), QStringLiteral("Mon Entreprise")));
  // Must come after `_pile`, `_cartes` and `_vide` are set, since loading ends in `dessiner`,
  // which uses all three.
  _loadData();
  suiviReception::suivre(this, {QStringLiteral("coiffeurs"), QStringLiteral("services_salon")},
                         [this] { return _loadData(); });
  _recherche->setFocus();
}

// Failures are logged and not thrown on. A list is replaced only when its own query succeeds: if
// the services load and the hairdressers fail, the new services stand beside the previous
// hairdressers, or beside none on the first load.
void VenteServiceSalonScreen::_loadData() {
  const salonDonnees::Contexte c = salonDonnees::contexte();
  try {
    // This screen reads whatever firm and branch the preferences hold, empty ones included.
    auto& db = DatabaseService::instance();
    const QVariantList args{c.idm, c.idSuc, QStringLiteral("0")};
    const QString ou = QStringLiteral("idm = ? AND id_suc = ? AND status = ?");
    _services = db.query(QStringLiteral("services_salon"), {{}, ou, args});
    _coiffeurs = db.query(QStringLiteral("coiffeurs"), {{}, ou, args});
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur chargement prestations: ") + texteErreur(e);
  }
  _affiches = _services;
  dessiner();
}

void VenteServiceSalonScreen::_filterServices() {
  // Filters the full list rather than the cards now shown, so deleting a letter brings back the
  // services it had excluded.
  _affiches = salonDonnees::filtrerServices(_services, _recherche->text());
  dessiner();
}

void VenteServiceSalonScreen::dessiner() {
  // The cards are rebuilt from nothing at each call; without this the new ones would be added
  // below the old.
  cadreRegistre::vider(_cartes);
  for (const Row& s : _affiches) {
    auto* c = new QPushButton;
    c->setObjectName(QStringLiteral("service") + salonDonnees::texte(s, "id"));
    c->setProperty("role", "carte");
    c->setMinimumHeight(60);
    auto* lc = disposition::ligne(c, {14, 8, 14, 8});
    lc->addWidget(cadreSalon::libelle(QStringLiteral("✂"), "accent", c));
    auto* textes = new QVBoxLayout;
    auto* nom = cadreSalon::libelle(salonDonnees::texte(s, "nom_service"), nullptr, c);
    police::gras(nom);
    textes->addWidget(nom);
    textes->addWidget(cadreSalon::libelle(
        salonDonnees::texte(s, "categorie") + QStringLiteral(" • ") +
            montants::formatMontant(lecteurNombre::champ(s, "prix"), venteServiceSalonScreen::devise(s)),
        "discret", c));
    lc->addLayout(textes, 1);
    // The row is captured by value: a reload may replace `_services` while the card is still on
    // screen, and the card must go on selling the service it shows.
    connect(c, &QPushButton::clicked, this, [this, s] { _openBottomSheet(s); });
    _cartes->addWidget(c);
  }
  // Covers both an empty branch and a search with no match, as it tests the filtered list. The
  // stack goes to page 1 in either case.
  _vide->setVisible(_affiches.isEmpty());
  _pile->setCurrentIndex(1);
}

// `entree` is the position of the entry in the constructor's list; the last one, the invoices,
// falls to `default`.
void VenteServiceSalonScreen::choisirMenu(int entree) {
  Navigateur* nav = Navigateur::de(this);
  switch (entree) {
    case 0:
    case 1:
      // Import and export share one page and differ by its opening tab: entry 0 (import) opens tab
      // 1, entry 1 (export) opens tab 0.
      nav->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), entree == 0 ? 1 : 0}});
      break;
    case 2:
      nav->push(QStringLiteral("HistoriqueVentes"));
      break;
    case 3:
      lancerTache(RapportVentesDialog::generateSalesReport(this), QStringLiteral("Rapport des recettes"));
      break;
    default:
      nav->push(QStringLiteral("HistoriqueFactureScreen"));
  }
}

// The text is bound as a parameter, never pasted into the SQL: "an" becomes "%an%" and matches
// anywhere in the name. There is no ORDER BY, so beyond ten matches the database decides which ten
// come back. A database error goes up to the caller.
Rows VenteServiceSalonScreen::_searchClients(const QString& texte) {
  const salonDonnees::Contexte c = salonDonnees::contexte();
  return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT client AS nom, tel FROM clients WHERE client LIKE ? AND idm = ? AND id_suc = ? "
                     "AND status = ? "
                     "LIMIT 10"),
      {QLatin1Char('%') + texte + QLatin1Char('%'), c.idm, c.idSuc, QStringLiteral("0")});
}

// Returns while the sheet is still open. The dialog deletes itself once closed, so a caller must
// not keep the pointer beyond that.
QDialog* VenteServiceSalonScreen::_openBottomSheet(const Row& service) {
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("feuilleVente"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setModal(true);
  d->setProperty("role", "feuille");
  d->setWindowTitle(salonDonnees::texte(service, "nom_service"));
  auto* ld = new QVBoxLayout(d);
  auto* defile = defilement::zone(d);
  defile->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* porteur = new QWidget(defile);
  auto* l = new QVBoxLayout(porteur);
  auto* titre = cadreSalon::libelle(salonDonnees::texte(service, "nom_service"), "titre", porteur);
  l->addWidget(titre);
  l->addWidget(cadreSalon::libelle(QStringLiteral("Catégorie : ") + salonDonnees::texte(service, "categorie"),
                                   "discret", porteur));
  // Price and currency are read once and copied into the handlers below, so the preview and the
  // save work on the same price even if the services are reloaded while the sheet is open.
  const double prix = service.value(QStringLiteral("prix")).toDouble();
  const QString devise = venteServiceSalonScreen::devise(service);
  venteServiceSalonScreen::ligneInfo(l, porteur, QStringLiteral("Prix unitaire"),
                                     montants::formatMontant(prix, devise), false);

  auto* rangee = new QHBoxLayout;
  auto* colQ = new QVBoxLayout;
  // Offered only to a user allowed to grant discounts; without it the sale has none.
  auto* blocRemise = new QWidget(porteur);
  auto* colR = new QVBoxLayout(blocRemise);
  colR->setContentsMargins(0, 0, 0, 0);
  // Hiding the block doesn't remove the field: the preview and the save read `remise` either way.
  blocRemise->setVisible(permissions::remisesAccordees());
  QLineEdit* qte =
      cadreSalon::champ(colQ, porteur, QStringLiteral("Quantité"), "quantite", QStringLiteral("1"));
  // Accepts digits, then optionally a point and up to two decimals: "2", "2." and "2.75" pass,
  // while "2.755" and "2,5" can't be typed. The field can still be emptied, so `quantiteSaisie`
  // has to cope with an empty text.
  qte->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d+\\.?\\d{0,2}")), qte));
  QLineEdit* remise =
      cadreSalon::champ(colR, porteur, QStringLiteral("Remise (montant)"), "remise", QStringLiteral("0"));
  // Only a hint for on-screen keyboards; it filters nothing by itself.
  for (QLineEdit* e : {qte, remise}) e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  rangee->addLayout(colQ);
  rangee->addWidget(blocRemise);
  l->addLayout(rangee);

  QLineEdit* client = cadreSalon::champ(l, porteur, QStringLiteral("Nom du client"), "client");
  client->setPlaceholderText(QStringLiteral("Saisissez ou sélectionnez un client"));
  auto* suggestions = new QListWidget(porteur);
  suggestions->setObjectName(QStringLiteral("suggestionsClients"));
  suggestions->setMaximumHeight(150);
  suggestions->hide();
  l->addWidget(suggestions);
  QLineEdit* tel = cadreSalon::champ(l, porteur, QStringLiteral("Téléphone du client"), "telephone");
  tel->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  QLabel* total = venteServiceSalonScreen::ligneInfo(l, porteur, QStringLiteral("Total"), QString(), true);
  total->setObjectName(QStringLiteral("total"));

  l->addWidget(cadreSalon::libelle(QStringLiteral("Coiffeur"), nullptr, porteur));
  auto* coiffeur = new QComboBox(porteur);
  coiffeur->setObjectName(QStringLiteral("coiffeur"));
  coiffeur->setAccessibleName(QStringLiteral("Coiffeur"));
  coiffeur->setFocusPolicy(Qt::StrongFocus);
  // The id travels as item data because two hairdressers may share a name. Qt selects the first
  // item added, so a sale goes to the first hairdresser unless the user picks another.
  for (const Row& c : _coiffeurs)
    coiffeur->addItem(salonDonnees::texte(c, "nom"), salonDonnees::texte(c, "id"));
  l->addWidget(coiffeur);
  l->addWidget(cadreSalon::libelle(QStringLiteral("Mode de paiement"), nullptr, porteur));
  auto* mode = new QComboBox(porteur);
  mode->setObjectName(QStringLiteral("modePaiement"));
  mode->setAccessibleName(QStringLiteral("Mode de paiement"));
  mode->setFocusPolicy(Qt::StrongFocus);
  mode->addItems(modesPaiement());
  l->addWidget(mode);
  l->addStretch(1);
  defile->setWidget(porteur);
  ld->addWidget(defile, 1);

  auto* boutons = new QHBoxLayout;
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annuler"));
  auto* enregistrer =
      bouton::simple(QStringLiteral("Enregistrer"), d, "succes", QStringLiteral("enregistrer"));
  enregistrer->setDefault(true);
  boutons->addWidget(annuler, 1);
  boutons->addWidget(enregistrer, 1);
  ld->addLayout(boutons);
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);

  const auto recalculer = [=] {
    // Read as the save reads it: a discount it would refuse shows no total rather than one without it.
    lecteurNombre::ReglesMontant regles;
    // An emptied discount field counts as zero, so clearing it shows the full total instead of a
    // blank.
    regles.videVautZero = true;
    const lecteurNombre::MontantSaisi r = lecteurNombre::montant(remise->text(), QString(), regles);
    total->setText(
        r ? montants::formatMontant(
                ligneVenteSalon::total(prix, ligneVenteSalon::quantiteSaisie(qte->text()), *r), devise)
          : QString());
  };
  // Run once by hand, as no field has changed yet and the Total row would stay empty.
  recalculer();
  connect(qte, &QLineEdit::textChanged, d, recalculer);
  connect(remise, &QLineEdit::textChanged, d, recalculer);
  // `textEdited` fires for typing only. Picking a suggestion calls `setText`, which would set off
  // `textChanged` and reopen the list just hidden.
  connect(client, &QLineEdit::textEdited, d, [suggestions](const QString& t) {
    suggestions->clear();
    if (!t.isEmpty()) {
      try {
        for (const Row& r : _searchClients(t)) {
          auto* it = new QListWidgetItem(
              salonDonnees::texte(r, "nom") + QLatin1Char('\n') + salonDonnees::texte(r, "tel"), suggestions);
          // Name and phone are kept apart from the visible text, which joins them with a line
          // break and couldn't be put back into the two fields as it is.
          it->setData(Qt::UserRole, salonDonnees::texte(r, "nom"));
          it->setData(Qt::UserRole + 1, salonDonnees::texte(r, "tel"));
        }
      } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("Erreur suggestions clients: ") + texteErreur(e);
      }
    }
    // Hidden after an empty text, a search without match or a failed query, since the list was
    // cleared first in each case.
    suggestions->setVisible(suggestions->count() > 0);
  });
  connect(suggestions, &QListWidget::itemClicked, d, [client, tel, suggestions](QListWidgetItem* it) {
    client->setText(it->data(Qt::UserRole).toString());
    // The client's stored phone replaces whatever had been typed there.
    tel->setText(it->data(Qt::UserRole + 1).toString());
    suggestions->hide();
  });

  QPointer<VenteServiceSalonScreen> self(this);
  connect(enregistrer, &QPushButton::clicked, d, [=, this] {
    QString refus;
    const std::optional<double> remiseLue =
        erreurChamp::lireMontant(remise, QStringLiteral("Remise (montant)"), &refus);
    // The discount is checked before anything is written; a refusal shows its reason and leaves
    // the sheet open with the entries as typed.
    if (!remiseLue) {
      Avis::erreur(refus, 4000, d);
      return;
    }
    ligneVenteSalon::Vente v;
    v.client = client->text();
    v.telClient = tel->text();
    v.modePaiement = mode->currentText();
    v.service = service;
    v.qte = ligneVenteSalon::quantiteSaisie(qte->text());
    v.remise = *remiseLue;
    // Same functions and same price as the preview, so the amount saved is the one the user saw.
    v.total = ligneVenteSalon::total(prix, v.qte, v.remise);
    // The index is -1 when the branch has no hairdresser; the sale is then saved with the
    // hairdresser fields left at their defaults.
    const int i = coiffeur->currentIndex();
    if (i >= 0) {
      // Found by id, as the drop-down's value is the row's id.
      for (const Row& c : _coiffeurs)
        if (salonDonnees::texte(c, "id") == coiffeur->itemData(i).toString()) {
          v.coiffeurNom = salonDonnees::texte(c, "nom");
          v.coiffeurIu = salonDonnees::texte(c, "iu");
          break;
        }
    }
    Row ligne;
    try {
      // On failure the sheet stays open so that the user can try again. On success the returned
      // row is what the printing page receives.
      ligne = ligneVenteSalon::_enregistrerVenteService(v);
    } catch (const std::exception& e) {
      Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), 4000, d);
      return;
    }
    Avis::succes(QStringLiteral("Vente enregistrée avec succès"), 3000, window());
    if (!self) return;
    // Closed before the push, or the modal sheet would keep blocking the page that opens. Qt
    // defers the deletion to the event loop, so this handler can still finish.
    d->accept();
    Navigateur::de(this)->push(QStringLiteral("ImpressionVenteSalon"), {{QStringLiteral("ligne"), ligne}});
  });
  // At most 480 by 640, and never wider than the window or taller than nine tenths of it: a window
  // 600 high gives a sheet of 540.
  d->resize(qMin(480, window()->width()), qMin(640, window()->height() * 9 / 10));
  d->open();
  qte->setFocus();
  return d;
}
