/*
 * Runs the subscriber register: it shows the branch's subscribers as cards and starts the forms,
 * sheets, receipts, payments, imports and exports that belong to them. Rows flow one way:
 * _fetchData fills _tous and _totaux, _applyFilter derives _affiches from them, and dessiner
 * rebuilds the cards, which ajouterCartes makes in batches. Adding, changing or deleting a
 * subscriber goes to the server when _c.enLigne is set, otherwise to the local table followed by a
 * background send, and the list is then reloaded. The coroutines keep a QPointer to the screen and
 * test it before using its widgets after a wait, because the screen can be destroyed meanwhile.
 */
#include "secteurs/abonnements/abonnes_service_screen.h"
#include "core/conversion_devise.h"

#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>
#include <tuple>

#include "core/chemins.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "documents/selecteur_image.h"
#include "paiements/action_paiement_mobile.h"
#include "secteurs/abonnements/abonnes_service.h"
#include "secteurs/abonnements/apercu_import_abonnes.h"
#include "secteurs/abonnements/dialogue_code_abonne.h"
#include "secteurs/abonnements/dialogue_payer_abonne.h"
#include "secteurs/abonnements/feuille_historique_prestations.h"
#include "secteurs/abonnements/feuille_paiements_abonnes.h"
#include "secteurs/abonnements/feuille_prestation.h"
#include "secteurs/abonnements/import_abonnes_service.h"
#include "secteurs/abonnements/paiement_mobile_abonne.h"
#include "secteurs/abonnements/transfert_abonnes_service.h"
#include "sync/periode_dialogs.h"
#include "tableur/modele_classeur.h"
#include "tableur/spreadsheet_reader.h"
#include "ui/avis.h"
#include "ui/barre_attente.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/bouton_ajouter.h"
#include "ui/cadre_registre.h"
#include "ui/carte.h"
#include "ui/choix_succursale.h"
#include "ui/clavier.h"
#include "ui/clic_relache.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/question_confirmation.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"

namespace abonnesServiceScreen {
namespace {
const QString kTache = QStringLiteral("Abonnés");

// An element that is no object becomes an empty row instead of being dropped, so the result has as
// many rows as the array has elements.
Rows lignes(const QJsonArray& a) {
  Rows r;
  for (const QJsonValue& v : a) r << v.toObject().toVariantMap();
  return r;
}

// Narrows the screen's context to the firm and branch that the service calls take; the online flag
// and the firm's currency stay behind.
abonnes::Contexte contexte(const paiementsAbonnes::Contexte& c) { return {c.idm, c.idSuc}; }

// The ten values of the form in the columns' order.
const QStringList kColonnes{QStringLiteral("nom"),
                            QStringLiteral("categorie"),
                            QStringLiteral("telephone"),
                            QStringLiteral("adresse"),
                            QStringLiteral("email"),
                            QStringLiteral("nombre_prestation"),
                            QStringLiteral("cout_unit_prestation"),
                            QStringLiteral("devise"),
                            QStringLiteral("password"),
                            QStringLiteral("zone")};

// Completes the form's values into a full new row, used unchanged for the server call and for the
// local insert. The status "0" is what locaux selects, so a row without it would not show up
// offline, and etat "no" marks it as not yet sent. An insert replaces a value already held under
// the same column name.
Row nouvelleLigne(const Row& valeurs, const paiementsAbonnes::Contexte& c, const QString& iu,
                  const QString& date) {
  Row r = valeurs;
  r.insert(QStringLiteral("idm"), c.idm);
  r.insert(QStringLiteral("id_suc"), c.idSuc);
  r.insert(QStringLiteral("iu"), iu);
  r.insert(QStringLiteral("status"), QStringLiteral("0"));
  r.insert(QStringLiteral("date_creation"), date);
  r.insert(QStringLiteral("status_sync"), QStringLiteral("no"));
  r.insert(QStringLiteral("etat"), QStringLiteral("no"));
  return r;
}

// Built outside the coroutines: GCC 12 mishandles brace lists in a coroutine body.
Rows locaux(Executor& db, const paiementsAbonnes::Contexte& c) {
  // The order comes from SQLite's NOCASE, which folds ASCII letters alone: "anne" and "Anne" sort
  // together, but a name starting with "É" comes after those starting with "z".
  return db.rawQuery(
      QStringLiteral("SELECT * FROM abonnes_service WHERE idm = ? AND id_suc = ? AND status = ?"
                     " ORDER BY nom COLLATE NOCASE"),
      {c.idm, c.idSuc, QStringLiteral("0")});
}

// Changes only the columns present in valeurs, on the row with this local id. The id has to come
// from a row read out of the local table, since the server numbers its rows separately.
void majLocale(Executor& db, const Row& valeurs, const QVariant& id) {
  db.update(QStringLiteral("abonnes_service"), valeurs, QStringLiteral("id = ?"), {id});
}

// A deletion keeps the row and turns its status to "1", which takes it out of locaux. The row has
// to stay in the table because the background send reads it when it leaves and posts nothing for a
// vanished row; etat "no" marks the change as still to be sent.
Row suppression() {
  return {{QStringLiteral("status"), QStringLiteral("1")}, {QStringLiteral("etat"), QStringLiteral("no")}};
}

// Arguments for the mobile payment page. The callback travels inside a QVariant, so the page has
// to take it out as exactly ActionPaiementMobile; any other type would give an empty function.
QVariantMap argumentsMobile(const Row& abonne, const QString& mode, double montant, const QString& devise,
                            const ActionPaiementMobile& action) {
  return {{QStringLiteral("modePaiement"), mode},
          {QStringLiteral("nomClient"), abonne.value(QStringLiteral("nom")).toString()},
          {QStringLiteral("telephone"), abonne.value(QStringLiteral("telephone")).toString()},
          {QStringLiteral("montant"), montant},
          {QStringLiteral("devise"), devise},
          {QStringLiteral("libelle"), QStringLiteral("Paiement abonnement")},
          {QStringLiteral("dateOperation"), horloge::maintenant().date().toString(formatsDate::kJourStocke)},
          {QStringLiteral("onFinalize"), QVariant::fromValue(action)}};
}
}  // namespace
}  // namespace abonnesServiceScreen

// An empty or unknown stored category shows as the first of kCategories. The comparison is exact,
// so a different case counts as unknown.
QString AbonnesServiceScreen::categorieAffichee(const QString& stockee) {
  return kCategories.contains(stockee) ? stockee : kCategories.first();
}

// The firm's currency counts only when the subscriber has none. Stored "FC" gives "FC"; stored
// "XYZ" gives "USD" even in a firm that works in "FC"; nothing stored in a firm working in "FCFA"
// gives "FCFA"; nothing usable on either side gives "USD".
QString AbonnesServiceScreen::deviseAffichee(const QString& stockee, const QString& deviseFirme) {
  if (!stockee.isEmpty()) return abonnes::kDevises.contains(stockee) ? stockee : QStringLiteral("USD");
  return abonnes::kDevises.contains(deviseFirme) ? deviseFirme : QStringLiteral("USD");
}

// Reads the context, the role and the zone setting once, builds the widgets and draws an empty,
// loading list; the data comes later through _init. Because _c is not read again here, the choice
// between server and local table stays the same for the screen's life, which the row ids rely on.
AbonnesServiceScreen::AbonnesServiceScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("AbonnesServiceScreen"));
  setAutoFillBackground(true);
  _c = paiementsAbonnes::Contexte::lire();
  const PreferencesStore& p = PreferencesStore::instance();
  _role = p.texte(QStringLiteral("role"));
  // A missing preference reads "non", so zones stay off unless the value is exactly "oui".
  _gererParZone = p.texte(QStringLiteral("gerer_par_zone"), QStringLiteral("non")) == QLatin1String("oui");

  auto* racine = disposition::colonne(this, {}, 0);
  // barreTitre hands back the right-hand layout of the title bar through this pointer; the scan
  // button and the menu are added to it below, so the call has to come first.
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(this, QStringLiteral("Abonnés"), &droite));
  auto* scan = bouton::outil(QStringLiteral("⌗"), QStringLiteral("Scanner la carte d'un abonné"), this,
                             QStringLiteral("scannerCarte"));
  scan->setAccessibleName(QStringLiteral("Scanner la carte d'un abonné"));
  scan->setAutoRaise(true);
  droite->addWidget(scan);
  connect(scan, &QToolButton::clicked, this, [this] {
    DialogueCodeAbonne d(this);
    if (d.exec() != QDialog::Accepted) return;
    _scanPrestation(d.code());
  });
  auto* menu = boutonMenu(this, QStringLiteral("menuAbonnes"));
  auto* m = new QMenu(menu);
  m->setObjectName(QStringLiteral("menuEcranAbonnes"));
  // The menu actions pass a fixed command word that _onAppBarMenu compares, so a label can be
  // reworded freely while the word must change in both places.
  m->addAction(QStringLiteral("Historique des paiements"), this, [this] {
     _onAppBarMenu(QStringLiteral("Paiements"));
   })->setObjectName(QStringLiteral("Paiements"));
  m->addAction(QStringLiteral("Importer depuis Excel"), this, [this] {
     _onAppBarMenu(QStringLiteral("ExcelImport"));
   })->setObjectName(QStringLiteral("ExcelImport"));
  m->addAction(QStringLiteral("Télécharger le modèle Excel"), this, [this] {
     _onAppBarMenu(QStringLiteral("ModeleExcel"));
   })->setObjectName(QStringLiteral("ModeleExcel"));
  m->addAction(QStringLiteral("Générer les cartes"), this, [this] {
     _onAppBarMenu(QStringLiteral("CartesBulk"));
   })->setObjectName(QStringLiteral("CartesBulk"));
  // The two transfer entries exist offline only; _onAppBarMenu tests the same flag again before
  // starting them.
  if (!_c.enLigne) {
    m->addAction(QStringLiteral("Exporter les données"), this, [this] {
       _onAppBarMenu(QStringLiteral("Exporter"));
     })->setObjectName(QStringLiteral("Exporter"));
    m->addAction(QStringLiteral("Importer les données"), this, [this] {
       _onAppBarMenu(QStringLiteral("Importer"));
     })->setObjectName(QStringLiteral("Importer"));
  }
  menu->setMenu(m);
  menu->setPopupMode(QToolButton::InstantPopup);
  droite->addWidget(menu);

  auto* tete = new QWidget(this);
  auto* lt = disposition::colonne(tete, {16, 8, 16, 4});
  _sousTitre = libelle::simple({}, tete, "discret");
  _sousTitre->setObjectName(QStringLiteral("nombreAbonnes"));
  lt->addWidget(_sousTitre);
  _recherche = saisie::champ(tete, QStringLiteral("rechercheAbonnes"),
                             QStringLiteral("Rechercher un abonné (nom, IU, catégorie)..."));
  _recherche->setAccessibleName(QStringLiteral("Rechercher un abonné"));
  _recherche->setClearButtonEnabled(true);
  lt->addWidget(_recherche);
  // Typing filters the rows already in memory; no request leaves while the user types.
  connect(_recherche, &QLineEdit::textChanged, this, [this] { _applyFilter(); });
  _barreZone = new QWidget(tete);
  auto* lz = disposition::ligne(_barreZone, {0, 4, 0, 0});
  _libelleZone = libelle::simple({}, _barreZone);
  _libelleZone->setObjectName(QStringLiteral("zoneChoisie"));
  lz->addWidget(_libelleZone, 1);
  auto* changer =
      bouton::simple(QStringLiteral("Changer"), _barreZone, "discret", QStringLiteral("changerZone"));
  lz->addWidget(changer);
  connect(changer, &QPushButton::clicked, this, [this] { _choisirZone(false); });
  _barreZone->setVisible(_gererParZone);
  lt->addWidget(_barreZone);
  racine->addWidget(tete);
  _progression = barreAttente::creer(this, QStringLiteral("chargementAbonnes"), 3);
  racine->addWidget(_progression);

  auto* defile = new QScrollArea(this);
  _defile = defile;
  defile->setObjectName(QStringLiteral("listeAbonnes"));
  // Two signals are needed. valueChanged follows the user's scrolling; rangeChanged covers a batch
  // too short to fill the view or a window made taller, where the scroll bar does not move and no
  // further card would otherwise appear.
  connect(defile->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { suiteSiBas(); });
  connect(defile->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { suiteSiBas(); });
  defile->setWidgetResizable(true);
  defile->setFrameShape(QFrame::NoFrame);
  auto* porteur = new QWidget(defile);
  auto* lp = disposition::colonne(porteur, {16, 8, 16, 80});
  _cartes = disposition::colonne(8);
  lp->addLayout(_cartes);
  _vide = libelle::simple(QStringLiteral("Aucun abonné."), porteur, "discret");
  _vide->setObjectName(QStringLiteral("aucunAbonne"));
  lp->addWidget(_vide, 0, Qt::AlignHCenter);
  // The stretch takes the spare height, so that a few cards stay together at the top instead of
  // spreading over the view.
  lp->addStretch(1);
  defile->setWidget(porteur);
  racine->addWidget(defile, 1);

  // The button is a child of the screen but in no layout: resizeEvent is what places it, and
  // raising or moving it elsewhere has to go through there.
  _ajouter = creerBoutonAjouter(this, QStringLiteral("Abonné"));
  _ajouter->setObjectName(QStringLiteral("ajouterAbonne"));
  connect(_ajouter, &QPushButton::clicked, this, [this] { _showAbonneForm(); });
  clavier::retour(this);
  // Set before the first drawing, so that the "Aucun abonné." label stays hidden until a load has
  // really ended.
  _chargement = true;
  dessiner();
  // Started once the screen is in its navigator, so that the zone chooser has a window to open over.
  QTimer::singleShot(0, this, [this] { lancerTache(_init(), abonnesServiceScreen::kTache); });
  // When one of these three tables receives data, the zones and the list are loaded again. The
  // zones run as a task of their own; the task given back to the follower is that of the list
  // alone.
  suiviReception::suivre(this,
                         {QStringLiteral("abonnes_service"), QStringLiteral("prestation_abonnes"),
                          QStringLiteral("zones_abonnes")},
                         [this] {
                           lancerTache(_chargerZones(), abonnesServiceScreen::kTache);
                           return _fetchData();
                         });
}

// An empty iu stands for all zones. The rows are filtered again from memory, without a new load.
void AbonnesServiceScreen::setZoneChoisie(const QString& iu) {
  _zoneChoisie = iu;
  _applyFilter();
}

// The order matters: the chooser needs the zones, and it is opened last so that the list behind it
// is already loaded. A firm without zones gets no chooser.
QCoro::Task<> AbonnesServiceScreen::_init() {
  QPointer<AbonnesServiceScreen> self(this);
  co_await _chargerZones();
  if (!self) co_return;
  co_await _fetchData();
  if (!self) co_return;
  if (_gererParZone && !_zones.isEmpty()) _choisirZone(true);
}

// Loads the zones from the server or the local table. The optional keeps "no answer" apart from
// "no zones": after a failure liste stays unset and the old _zones remain, while an empty answer
// replaces them with an empty list.
QCoro::Task<> AbonnesServiceScreen::_chargerZones() {
  QPointer<AbonnesServiceScreen> self(this);
  std::optional<Rows> liste;
  try {
    if (_c.enLigne) {
      const std::optional<QJsonArray> z = co_await AbonnesService::instance().getZonesOuEchec(_c.idm, 20000);
      if (z) liste = abonnesServiceScreen::lignes(*z);
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      liste = AbonnesService::zonesLocales(*db, _c.idm);
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Chargement des zones : ") + texteErreur(e);
  }
  if (!self) co_return;
  if (liste) _zones = *liste;
  // Redrawn even though the subscribers have not changed, because the zone label takes its name
  // from _zones.
  dessiner();
}

// Loads the subscribers, then their unpaid totals, and publishes both at once. Each call takes a
// number from _demande, and only the latest may touch the screen. If load 3 is still waiting when
// load 4 starts, load 3 finds _demande at 4 when it resumes and leaves; load 4 then turns the
// progress bar off.
QCoro::Task<> AbonnesServiceScreen::_fetchData() {
  QPointer<AbonnesServiceScreen> self(this);
  const quint64 demande = ++_demande;
  _chargement = true;
  dessiner();
  std::optional<Rows> lignes;
  std::optional<QList<paiementsAbonnes::Total>> totaux;
  QString echecTotaux;
  try {
    if (_c.enLigne) {
      lignes = abonnesServiceScreen::lignes(
          co_await AbonnesService::instance().getAbonnes(abonnesServiceScreen::contexte(_c)));
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      lignes = abonnesServiceScreen::locaux(*db, _c);
    }
  } catch (const std::exception& e) {
    lignes.reset();
    // The notice is shown for the latest load only; a superseded one fails silently, since its
    // successor reports for itself.
    if (self && demande == _demande)
      Avis::erreur(QStringLiteral("Erreur chargement: ") + texteErreur(e), 5000, window());
  }
  // The totals have their own try block, so that a failure there costs the totals and not the
  // list. They are not asked for when the list itself could not be read.
  if (lignes) {
    try {
      totaux = co_await paiementsAbonnes::totauxEnAttente(_c);
    } catch (const std::exception& e) {
      echecTotaux = texteErreur(e);
    }
  }
  if (!self || demande != _demande) co_return;  // a later load shows its own answer
  if (lignes) {
    // The list and its totals change together, so that totals of an earlier load are not shown
    // beside new rows. When the totals failed, _totaux is emptied here and the cards read
    // "Indisponible". After a failed list load neither is touched and the earlier cards stay.
    _tous = *lignes;
    _totaux = totaux;
    if (!totaux) Avis::erreur(QStringLiteral("Erreur chargement des totaux: ") + echecTotaux, 5000, window());
  }
  // Reached after a failed load too, so the progress bar goes away and charge is emitted in both
  // cases. A superseded load does not get here and emits nothing.
  _chargement = false;
  _applyFilter();
  Q_EMIT charge();
}

// An unset _totaux means that the totals could not be read, which must not look like a subscriber
// who owes nothing.
QString AbonnesServiceScreen::_texteTotal(const QString& iu) const {
  return _totaux ? paiementsAbonnes::texteTotal(*_totaux, iu) : QStringLiteral("Indisponible");
}

// Rebuilds _affiches from _tous, in the same order. A row has to pass the zone test and then match
// the search in its name, iu or category. Both sides are lowered, so "dup" finds "DUPONT", but
// accents count: "eleve" does not find "Élève". An empty search lets through all rows of the zone.
void AbonnesServiceScreen::_applyFilter() {
  const QString q = _recherche->text().trimmed().toLower();
  _affiches.clear();
  for (const Row& a : _tous) {
    if (_gererParZone && !_zoneChoisie.isEmpty() && enTexte::champ(a, "zone") != _zoneChoisie) continue;
    if (q.isEmpty() || enTexte::champ(a, "nom").toLower().contains(q) ||
        enTexte::champ(a, "iu").toLower().contains(q) || enTexte::champ(a, "categorie").toLower().contains(q))
      _affiches << a;
  }
  dessiner();
}

// Gives an empty name for an empty iu and for a zone that is not among those loaded, for instance
// one deleted since the subscriber was saved.
QString AbonnesServiceScreen::_zoneNom(const QString& iu) const {
  if (iu.isEmpty()) return {};
  for (const Row& z : _zones)
    if (enTexte::champ(z, "iu") == iu) return enTexte::champ(z, "nom");
  return {};
}

// Opens the chooser without waiting: the choice arrives later through setZoneChoisie. The call
// from _init passes true, which keeps a firm without zones from getting a warning at opening.
// Gives null when nothing was opened; otherwise the dialog deletes itself on closing, so the
// pointer must not be kept beyond that.
QDialog* AbonnesServiceScreen::_choisirZone(bool automatique) {
  if (_zones.isEmpty()) {
    if (!automatique)
      Avis::attention(QStringLiteral("Aucune zone. Créez-en dans Profil > Gérer les zones."), 3000, window());
    return nullptr;
  }
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("choixZone"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setWindowTitle(QStringLiteral("Choisir une zone"));
  d->setMinimumWidth(360);
  auto* l = new QVBoxLayout(d);
  l->addWidget(libelle::simple(QStringLiteral("Choisir une zone"), d, "titre"));
  // The button's handler copies iu because the click comes long after this method and its loop
  // have ended. The row with an empty iu is the "all zones" choice and is named "zone_toutes".
  auto ligne = [this, d, l](const QString& iu, const QString& nom) {
    auto* b =
        new QPushButton((iu == _zoneChoisie ? QStringLiteral("✓  ") : QStringLiteral("     ")) + nom, d);
    b->setObjectName(QStringLiteral("zone_") + (iu.isEmpty() ? QStringLiteral("toutes") : iu));
    b->setProperty("role", "discret");
    b->setStyleSheet(QStringLiteral("text-align: left;"));
    l->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, d, iu] {
      // accept closes the dialog but leaves its deletion to the event loop, so the captured iu is
      // still there for the next line.
      d->accept();
      setZoneChoisie(iu);
    });
  };
  ligne({}, QStringLiteral("Toutes les zones"));
  for (const Row& z : _zones) ligne(enTexte::champ(z, "iu"), enTexte::champ(z, "nom"));
  d->open();
  return d;
}

// The expected monthly amount, computed from the form's two figures: 12 services at 2.5 give 30,
// in the subscriber's currency or, if none is stored, the firm's. It has no link with "Total
// facture", which comes from the pending service lines.
QString AbonnesServiceScreen::totalMensuel(const Row& a) const {
  QString devise = enTexte::champ(a, "devise");
  if (devise.isEmpty()) devise = _c.devise;
  const double total =
      lecteurNombre::champ(a, "nombre_prestation") * lecteurNombre::champ(a, "cout_unit_prestation");
  return montants::formatMontant(total, devise);
}

// Builds one card. It has no parent until ajouterCartes puts it in the list's layout, which takes
// ownership. The handlers copy the row, so a card goes on acting on the values it was built from
// even after _tous has been replaced.
QWidget* AbonnesServiceScreen::carte(const Row& a) {
  const QString iu = enTexte::champ(a, "iu");
  auto* c = carte::cadre(nullptr, QStringLiteral("abonne_") + iu);
  c->setCursor(Qt::PointingHandCursor);
  auto* lc = disposition::colonne(c, {14, 10, 8, 10});
  auto* haut = new QHBoxLayout;
  const QString nom = enTexte::champ(a, "nom");
  auto* badge = libelle::simple(nom.isEmpty() ? QStringLiteral("?") : nom.left(1).toUpper(), c, "badge");
  badge->setFixedSize(36, 36);
  badge->setAlignment(Qt::AlignCenter);
  haut->addWidget(badge);
  auto* noms = new QVBoxLayout;
  auto* ln = libelle::simple(nom, c);
  ln->setObjectName(QStringLiteral("nomAbonne"));
  police::gras(ln);
  noms->addWidget(ln);
  noms->addWidget(libelle::simple(enTexte::champ(a, "categorie"), c, "discret"));
  haut->addLayout(noms, 1);
  auto* menu = boutonMenu(c, QStringLiteral("menuAbonne"));
  auto* m = new QMenu(menu);
  // The first text of a pair is the command that _onCardMenu compares, the second the label shown.
  // A new entry also needs a branch there, or choosing it does nothing.
  const QList<QPair<QString, QString>> entrees{
      {QStringLiteral("Modifier"), QStringLiteral("Modifier")},
      {QStringLiteral("Supprimer"), QStringLiteral("Supprimer")},
      {QStringLiteral("Detail"), QStringLiteral("Voir le détail")},
      {QStringLiteral("Historique"), QStringLiteral("Historique des prestations")},
      {QStringLiteral("Paiements"), QStringLiteral("Historique des paiements")},
      {QStringLiteral("Facture"), QStringLiteral("Facture A4 (impayés)")},
      {QStringLiteral("Carte"), QStringLiteral("Carte de l'abonné")},
      {QStringLiteral("Payer"), QStringLiteral("Payer")}};
  for (const auto& [valeur, texte] : entrees)
    m->addAction(texte, this, [this, a, valeur] { _onCardMenu(a, valeur); })->setObjectName(valeur);
  menu->setMenu(m);
  menu->setPopupMode(QToolButton::InstantPopup);
  haut->addWidget(menu, 0, Qt::AlignTop);
  lc->addLayout(haut);
  lc->addWidget(libelle::simple(QStringLiteral("IU: ") + iu, c, "puce"), 0, Qt::AlignLeft);
  auto* chiffres = new QHBoxLayout;
  auto chiffre = [c, chiffres](const QString& titre, const QString& valeur, const char* nomObjet,
                               const char* role) {
    auto* v = new QVBoxLayout;
    v->addWidget(libelle::simple(titre, c, "discret"));
    auto* l = libelle::simple(valeur, c, role);
    l->setObjectName(QString::fromLatin1(nomObjet));
    police::gras(l);
    v->addWidget(l);
    chiffres->addLayout(v, 1);
  };
  chiffre(QStringLiteral("Total mensuel"), totalMensuel(a), "totalMensuel", "lien");
  chiffre(QStringLiteral("Total facture"), _texteTotal(iu), "totalFacture", "erreur");
  lc->addLayout(chiffres);
  // A tap anywhere on the card but its menu opens the service sheet.
  clicRelache::installer(c, [this, a] { lancerTache(_addPrestation(a), abonnesServiceScreen::kTache); });
  return c;
}

// Redraws everything that depends on the state, so it can be called after any change to it. The
// heading counts _tous and not the filtered rows: with 120 subscribers loaded and 5 matching the
// search it still says 120. The "no subscriber" label waits for the end of the load.
void AbonnesServiceScreen::dessiner() {
  _sousTitre->setText(QString::number(_tous.size()) + QStringLiteral(" enregistré·s"));
  _libelleZone->setText(QStringLiteral("Zone : ") + (_zoneChoisie.isEmpty()
                                                         ? QStringLiteral("Toutes les zones")
                                                         : _zoneNom(_zoneChoisie)));
  _progression->setVisible(_chargement);
  cadreRegistre::vider(_cartes);
  // _montrees counts the cards in the layout. It has to return to 0 as soon as the layout is
  // emptied, or ajouterCartes would skip the first rows.
  _montrees = 0;
  ajouterCartes();
  _vide->setVisible(_affiches.isEmpty() && !_chargement);
}

// Adds the next batch, on the rule that the layout already holds the cards of the first _montrees
// rows of _affiches.
void AbonnesServiceScreen::ajouterCartes() {
  // Cards are made as the list scrolls to them: a branch of thousands would take seconds at once.
  constexpr qsizetype kLot = 40;
  // With 95 rows the successive calls stop at 40, 80 and 95; one more call would find _montrees
  // equal to fin and add nothing.
  const qsizetype fin = std::min(_affiches.size(), _montrees + kLot);
  for (; _montrees < fin; ++_montrees) _cartes->addWidget(carte(_affiches.at(_montrees)));
}

// Asks for the next batch once less than a page remains below the view. With a maximum of 3000 and
// a page of 600 that starts at 2400; with a list that does not scroll, 0 is at least -600 and the
// test holds too. New cards change the range, which calls this method again until the view has a
// page in reserve or the rows run out.
void AbonnesServiceScreen::suiteSiBas() {
  const QScrollBar* b = _defile->verticalScrollBar();
  if (_montrees < _affiches.size() && b->value() >= b->maximum() - b->pageStep()) ajouterCartes();
}

void AbonnesServiceScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  cadreRegistre::placerAjouter(_ajouter, this);
}

// One form for both cases: an empty row means a new subscriber. It opens without blocking, and the
// work is done in the handler of the confirm button, which carries its own copy of the row because
// the reference is gone by then. The dialog deletes itself on closing.
QDialog* AbonnesServiceScreen::_showAbonneForm(const Row& abonne) {
  const bool nouveau = abonne.isEmpty();
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("formulaireAbonne"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  const QString titre = nouveau ? QStringLiteral("Nouvel abonné") : QStringLiteral("Modifier l'abonné");
  d->setWindowTitle(titre);
  d->setMinimumWidth(420);
  auto* l = new QVBoxLayout(d);
  l->addWidget(libelle::simple(titre, d, "titre"));
  auto* form = new QFormLayout;
  // Takes the row by reference, which holds because it is called only while this method runs. The
  // label also becomes the accessible name, which the confirm handler reuses in its refusal
  // messages.
  auto champ = [d, form, &abonne](const char* nom, const QString& libelle, const char* colonne) {
    auto* e = new QLineEdit(enTexte::champ(abonne, colonne), d);
    e->setObjectName(QString::fromLatin1(nom));
    e->setAccessibleName(libelle);
    form->addRow(libelle, e);
    return e;
  };
  QLineEdit* nom = champ("nomAbonne", QStringLiteral("Nom de l'abonné"), "nom");
  auto* categorie = new QComboBox(d);
  categorie->setObjectName(QStringLiteral("categorieAbonne"));
  categorie->addItems(kCategories);
  categorie->setCurrentText(categorieAffichee(enTexte::champ(abonne, "categorie")));
  form->addRow(QStringLiteral("Catégorie"), categorie);
  QLineEdit* tel = champ("telephoneAbonne", QStringLiteral("Téléphone"), "telephone");
  tel->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  QLineEdit* adresse = champ("adresseAbonne", QStringLiteral("Adresse"), "adresse");
  QLineEdit* email = champ("emailAbonne", QStringLiteral("Email"), "email");
  QLineEdit* nombre =
      champ("nombrePrestations", QStringLiteral("Nombre de prestations"), "nombre_prestation");
  QLineEdit* cout =
      champ("coutUnitaire", QStringLiteral("Coût unitaire de prestation"), "cout_unit_prestation");
  // The stored number is rewritten with formatFr for editing. A blank one is left blank, so that a
  // new form does not open with a zero in it.
  if (!cout->text().trimmed().isEmpty())
    cout->setText(montants::formatFr(lecteurNombre::champ(abonne, "cout_unit_prestation")));
  auto* devise = new QComboBox(d);
  devise->setObjectName(QStringLiteral("deviseAbonne"));
  devise->addItems(abonnes::kDevises);
  devise->setCurrentText(deviseAffichee(enTexte::champ(abonne, "devise"), _c.devise));
  form->addRow(QStringLiteral("Devise"), devise);
  // A new subscriber starts in the zone the list is filtered on, which is empty when all zones are
  // shown.
  const QString zoneDepart = nouveau ? _zoneChoisie : enTexte::champ(abonne, "zone");
  // Stays null when zones are off or none is loaded; the confirm handler then saves zoneDepart as
  // it is.
  QComboBox* zone = nullptr;
  if (_gererParZone && !_zones.isEmpty()) {
    zone = new QComboBox(d);
    zone->setObjectName(QStringLiteral("zoneAbonne"));
    zone->addItem(QStringLiteral("— Aucune zone —"), QString());
    for (const Row& z : _zones) zone->addItem(enTexte::champ(z, "nom"), enTexte::champ(z, "iu"));
    // findData gives -1 for a zone that is not loaded, and the box then stands on "no zone". The
    // real value survives in zoneDepart.
    const int i = zone->findData(zoneDepart);
    zone->setCurrentIndex(i < 0 ? 0 : i);
    form->addRow(QStringLiteral("Zone"), zone);
  }
  auto* motDePasse = new QLineEdit(d);
  motDePasse->setObjectName(QStringLiteral("motDePasseAbonne"));
  motDePasse->setEchoMode(QLineEdit::Password);
  motDePasse->setAccessibleName(QStringLiteral("Mot de passe de l'abonné"));
  // The stored password is a one-way hash and cannot be shown again, so the field opens empty and
  // the hint tells the user that one exists.
  const bool aMotDePasse = !enTexte::champ(abonne, "password").isEmpty();
  if (aMotDePasse) motDePasse->setPlaceholderText(QStringLiteral("Enregistré — vide pour le garder"));
  form->addRow(QStringLiteral("Mot de passe de l'abonné"), motDePasse);
  l->addLayout(form);
  auto* rangee = new QHBoxLayout;
  rangee->addStretch(1);
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annuler"));
  auto* ok = bouton::simple(nouveau ? QStringLiteral("Enregistrer") : QStringLiteral("Modifier"), d,
                            "primaire", QStringLiteral("enregistrerAbonne"));
  ok->setDefault(true);
  rangee->addWidget(annuler);
  rangee->addWidget(ok);
  l->addLayout(rangee);
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  // Taken after the initial selection, so that the confirm handler can tell a choice made by the
  // user from the position the box was opened on.
  const int zoneIndexDepart = zone ? zone->currentIndex() : -1;
  // All checks come before the dialog closes: a refused value gives a notice and returns, leaving
  // the form open with what was typed.
  connect(ok, &QPushButton::clicked, this,
          [this, d, abonne, nouveau, nom, categorie, tel, adresse, email, nombre, cout, devise, zone,
           zoneIndexDepart, zoneDepart, motDePasse] {
            if (nom->text().trimmed().isEmpty()) {
              Avis::attention(QStringLiteral("Le nom est obligatoire."), 3000, window());
              return;
            }
            // Both optional, empty reads 0; other text is refused, not saved as 0.
            double chiffres[2] = {0, 0};
            if (!nombre->text().trimmed().isEmpty()) {
              const std::optional<double> n = lecteurNombre::lire(nombre->text());
              if (!n) {
                Avis::attention(
                    nombre->accessibleName() + QStringLiteral(" : ") + lecteurNombre::messageInvalide(), 3000,
                    window());
                return;
              }
              chiffres[0] = *n;
            }
            QString refus;
            const std::optional<double> c = erreurChamp::lireMontant(cout, cout->accessibleName(), &refus);
            if (!c) {
              Avis::attention(refus, 3000, window());
              return;
            }
            chiffres[1] = *c;
            Row v;
            v.insert(QStringLiteral("nom"), nom->text().trimmed());
            v.insert(QStringLiteral("categorie"), categorie->currentText());
            v.insert(QStringLiteral("telephone"), tel->text().trimmed());
            v.insert(QStringLiteral("adresse"), adresse->text().trimmed());
            v.insert(QStringLiteral("email"), email->text().trimmed());
            v.insert(QStringLiteral("nombre_prestation"), chiffres[0]);
            v.insert(QStringLiteral("cout_unit_prestation"), chiffres[1]);
            v.insert(QStringLiteral("devise"), devise->currentText());
            const QString mdp = motDePasse->text().trimmed();
            // An empty field puts the stored hash back as it is; hashing it a second time would
            // give a value that the password no longer matches. For a new subscriber the stored
            // value is empty, so no password is set. A password made of spaces alone counts as
            // empty.
            v.insert(QStringLiteral("password"), mdp.isEmpty() ? enTexte::champ(abonne, "password")
                                                               : AbonnesService::hacherMotDePasse(mdp));
            // An untouched choice keeps a zone that is no longer loaded.
            const bool zoneTouchee = zone && zone->currentIndex() != zoneIndexDepart;
            // If the stored zone is "Z9" and it is not loaded, the box opens on index 0. Left
            // there, "Z9" is saved again; moved to another entry, that entry's iu is saved. Moving
            // away and back counts as untouched. To clear a loaded zone, the user picks the first
            // entry, whose data is empty.
            v.insert(QStringLiteral("zone"), zoneTouchee ? zone->currentData().toString() : zoneDepart);
            // The form closes before the write begins, and the outcome comes as a notice over the
            // register. The task receives copies of the rows, so it needs nothing from the dialog.
            d->accept();
            if (nouveau)
              lancerTache(_addAbonne(v), abonnesServiceScreen::kTache);
            else
              lancerTache(_updateAbonne(abonne, v), abonnesServiceScreen::kTache);
          });
  d->open();
  nom->setFocus();
  return d;
}

// The key and the creation date are set here, on the device, so the row is complete before it goes
// either way. The context is copied too, which lets the write finish when the screen has been
// closed; the notices and the reload are then left out.
QCoro::Task<> AbonnesServiceScreen::_addAbonne(Row valeurs) {
  QPointer<AbonnesServiceScreen> self(this);
  const QString iu = AbonnesService::nouvelIu();
  const QString date = horloge::maintenant().toString(formatsDate::kMomentStocke);
  const Row ligne = abonnesServiceScreen::nouvelleLigne(valeurs, _c, iu, date);
  const paiementsAbonnes::Contexte c = _c;
  try {
    if (c.enLigne) {
      co_await AbonnesService::instance().addAbonne(abonnesServiceScreen::contexte(c), ligne);
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      db->insert(QStringLiteral("abonnes_service"), ligne, Conflit::Replace);
      // Started after the insert because the send reads the row from the table when it leaves. It
      // is not waited for, so the user sees the success notice without depending on the network.
      AbonnesService::instance().lancerSyncAbonne(c.idSuc, c.idm, iu);
    }
  } catch (const std::exception& e) {
    if (self) Avis::erreur(QStringLiteral("Erreur ajout: ") + texteErreur(e), 5000, window());
    co_return;
  }
  if (!self) co_return;
  Avis::succes(QStringLiteral("Abonné ajouté avec succès."), 3000, window());
  co_await _fetchData();
}

// The row's id is the server's when the list came from the server, and the local table's
// otherwise. Both branches may use it because the same unchanging flag decided where _fetchData
// read the list.
QCoro::Task<> AbonnesServiceScreen::_updateAbonne(Row abonne, Row valeurs) {
  QPointer<AbonnesServiceScreen> self(this);
  const paiementsAbonnes::Contexte c = _c;
  const QString iu = enTexte::champ(abonne, "iu");
  try {
    if (c.enLigne) {
      Row ligne = valeurs;
      // The form's values do not include the key, so it is added for the server call. The local
      // branch needs no such line, as the stored row keeps its own.
      ligne.insert(QStringLiteral("iu"), iu);
      co_await AbonnesService::instance().updateAbonne(abonnesServiceScreen::contexte(c),
                                                       enTexte::champ(abonne, "id"), ligne);
    } else {
      Row ligne = valeurs;
      // Puts the row back among those not yet sent; otherwise one already marked "ok" would keep
      // that mark with new values in it.
      ligne.insert(QStringLiteral("etat"), QStringLiteral("no"));
      Executor* db = co_await DatabaseService::instance().database();
      abonnesServiceScreen::majLocale(*db, ligne, abonne.value(QStringLiteral("id")));
      AbonnesService::instance().lancerSyncAbonne(c.idSuc, c.idm, iu);
    }
  } catch (const std::exception& e) {
    if (self) Avis::erreur(QStringLiteral("Erreur modification: ") + texteErreur(e), 5000, window());
    co_return;
  }
  if (!self) co_return;
  Avis::succes(QStringLiteral("Modification effectuée."), 3000, window());
  co_await _fetchData();
}

// The row is held by value: the list may be reloaded while the question is open, and the deletion
// must still concern the subscriber named in it.
QCoro::Task<> AbonnesServiceScreen::demanderConfirmationSuppression(Row abonne) {
  QPointer<AbonnesServiceScreen> self(this);
  const bool oui = co_await questionConfirmation::demander(
      this, QStringLiteral("confirmationSuppressionAbonne"), QStringLiteral("Supprimer"),
      QStringLiteral("Supprimer l'abonné \"") + enTexte::champ(abonne, "nom") + QStringLiteral("\" ?"),
      QStringLiteral("Annuler"), QStringLiteral("Supprimer"));
  // A screen closed during the question counts as a refusal, and nothing is deleted.
  if (!self || !oui) co_return;
  co_await _deleteAbonne(abonne);
}

// Follows the same two paths as _updateAbonne and uses the id under the same condition. Offline
// the row is only marked, and the send is given the iu, by which it finds that marked row.
QCoro::Task<> AbonnesServiceScreen::_deleteAbonne(Row abonne) {
  QPointer<AbonnesServiceScreen> self(this);
  const paiementsAbonnes::Contexte c = _c;
  try {
    if (c.enLigne) {
      co_await AbonnesService::instance().deleteAbonne(abonnesServiceScreen::contexte(c),
                                                       enTexte::champ(abonne, "id"));
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      abonnesServiceScreen::majLocale(*db, abonnesServiceScreen::suppression(),
                                      abonne.value(QStringLiteral("id")));
      AbonnesService::instance().lancerSyncAbonne(c.idSuc, c.idm, enTexte::champ(abonne, "iu"));
    }
  } catch (const std::exception& e) {
    if (self) Avis::erreur(QStringLiteral("Erreur suppression: ") + texteErreur(e), 5000, window());
    co_return;
  }
  if (!self) co_return;
  Avis::succes(QStringLiteral("Abonné supprimé."), 3000, window());
  co_await _fetchData();
}

// A snapshot of the row as the card held it; a reload behind the dialog does not change it. The
// unpaid total is looked up in _totaux at opening, so it can read "Indisponible" here as well.
QDialog* AbonnesServiceScreen::_showDetail(const Row& a) {
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("detailAbonne"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setWindowTitle(QStringLiteral("Détail de l'abonné"));
  d->setMinimumWidth(420);
  auto* l = new QVBoxLayout(d);
  l->addWidget(libelle::simple(QStringLiteral("Détail de l'abonné"), d, "titre"));
  auto* form = new QFormLayout;
  const QString devise = enTexte::champ(a, "devise");
  const double total =
      lecteurNombre::champ(a, "nombre_prestation") * lecteurNombre::champ(a, "cout_unit_prestation");
  const QList<QPair<QString, QString>> lignes{
      {QStringLiteral("Nom"), enTexte::champ(a, "nom")},
      {QStringLiteral("Catégorie"), enTexte::champ(a, "categorie")},
      {QStringLiteral("N° IU"), enTexte::champ(a, "iu")},
      {QStringLiteral("Téléphone"), enTexte::champ(a, "telephone")},
      {QStringLiteral("Adresse"), enTexte::champ(a, "adresse")},
      {QStringLiteral("Email"), enTexte::champ(a, "email")},
      {QStringLiteral("Nombre de prestations"), enTexte::champ(a, "nombre_prestation")},
      {QStringLiteral("Coût unitaire"),
       montants::formatMontant(lecteurNombre::champ(a, "cout_unit_prestation"), devise)},
      {QStringLiteral("Total mensuel"), montants::formatMontant(total, devise)},
      {QStringLiteral("Total facture (pending)"), _texteTotal(enTexte::champ(a, "iu"))},
      {QStringLiteral("Date création"), enTexte::champ(a, "date_creation")}};
  int n = 0;
  for (const auto& [libelle, valeur] : lignes) {
    // The loop variable libelle does not get in the way of the namespace: a name followed by :: is
    // looked up among namespaces and types, not variables. Blank values show as "-".
    auto* v = libelle::simple(valeur.trimmed().isEmpty() ? QStringLiteral("-") : valeur, d);
    // The labels are numbered by position, detail_0 for the name up to detail_10 for the creation
    // date. A line inserted in the list shifts the numbers of those after it.
    v->setObjectName(QStringLiteral("detail_") + QString::number(n++));
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* t = libelle::simple(libelle, d, "discret");
    form->addRow(t, v);
  }
  l->addLayout(form);
  auto* fermer = bouton::simple(QStringLiteral("Fermer"), d, {}, QStringLiteral("fermerDetail"));
  connect(fermer, &QPushButton::clicked, d, &QDialog::accept);
  l->addWidget(fermer, 0, Qt::AlignRight);
  d->open();
  return d;
}

// Prints the filtered rows, so a search or a zone limits the batch. It goes through _affiches and
// not the cards, which means that rows whose cards have not been made yet are included.
void AbonnesServiceScreen::_genererCartes() {
  if (_affiches.isEmpty()) {
    Avis::attention(QStringLiteral("Aucun abonné à imprimer."), 3000, window());
    return;
  }
  QVariantList liste;
  // Each row is stored as a single QVariant holding a map, which is the shape the card page also
  // gets for one subscriber.
  for (const Row& a : _affiches) liste << a;
  Navigateur::de(this)->push(
      QStringLiteral("CarteAbonneScreen"),
      {{QStringLiteral("abonne"), _affiches.first()}, {QStringLiteral("abonnes"), liste}});
}

// Carries out the command words set in carte; a word without a branch here is ignored. The tasks
// take the row by value, so they no longer depend on the card once started.
void AbonnesServiceScreen::_onCardMenu(const Row& a, const QString& valeur) {
  if (valeur == QLatin1String("Modifier")) {
    _showAbonneForm(a);
  } else if (valeur == QLatin1String("Supprimer")) {
    lancerTache(demanderConfirmationSuppression(a), abonnesServiceScreen::kTache);
  } else if (valeur == QLatin1String("Detail")) {
    _showDetail(a);
  } else if (valeur == QLatin1String("Historique")) {
    _showHistorique(a);
  } else if (valeur == QLatin1String("Paiements")) {
    _showPaiements(a);
  } else if (valeur == QLatin1String("Facture")) {
    lancerTache(_genererFacture(a), abonnesServiceScreen::kTache);
  } else if (valeur == QLatin1String("Carte")) {
    // A single card goes to the same page as the batch, with a list of one.
    Navigateur::de(this)->push(QStringLiteral("CarteAbonneScreen"),
                               {{QStringLiteral("abonne"), a}, {QStringLiteral("abonnes"), QVariantList{a}}});
  } else if (valeur == QLatin1String("Payer")) {
    lancerTache(_showPayer(a), abonnesServiceScreen::kTache);
  }
}

namespace abonnesServiceScreen {
namespace {
// Built outside the coroutine: GCC 12 mishandles brace lists in a coroutine body.
QList<QPair<QString, double>> somme(const QString& devise, double montant) {
  return {qMakePair(devise, montant)};
}

// Records a payment made on the mobile page. It is a free function with all its data passed by
// value, so the money is recorded even if the register has been closed. The result tells the
// payment page whether the recording succeeded: an exception becomes false and does not reach it.
QCoro::Task<bool> enregistrerMobile(QPointer<AbonnesServiceScreen> self, paiementsAbonnes::Contexte c,
                                    Row abonne, Rows services, QString mode, QString devise, double montant) {
  Rows lignes;
  try {
    lignes = co_await paiementsAbonnes::payer(c, abonne, services, somme(devise, montant), mode);
  } catch (const std::exception& e) {
    // Logged before the notice, because the notice needs the register and would be lost if it were
    // gone.
    qWarning().noquote() << QStringLiteral("Paiement mobile de l'abonné : ") + texteErreur(e);
    if (self) Avis::erreur(QStringLiteral("Erreur paiement: ") + texteErreur(e), 5000, self->window());
    co_return false;
  }
  // The payment screen leaves right after this answer: the invoice goes over the register once it has.
  if (self)
    QTimer::singleShot(0, self, [self, abonne, lignes, mode] {
      if (self) self->_apresPaiement(abonne, lignes, mode);
    });
  co_return true;
}
}  // namespace
}  // namespace abonnesServiceScreen

// The role is compared without regard to case, so "Admin" and "ADMIN" qualify. The result is
// handed to the history and payment sheets.
bool AbonnesServiceScreen::admin() const { return _role.toLower() == QLatin1String("admin"); }

// Carries out the title menu's words. An unknown word, or a transfer word while online, does
// nothing.
void AbonnesServiceScreen::_onAppBarMenu(const QString& valeur) {
  if (valeur == QLatin1String("CartesBulk"))
    _genererCartes();
  else if (valeur == QLatin1String("Paiements"))
    _showPaiements();
  else if (valeur == QLatin1String("ExcelImport"))
    lancerTache(_showExcelImport(), abonnesServiceScreen::kTache);
  else if (valeur == QLatin1String("ModeleExcel"))
    lancerTache(_downloadTemplate(), abonnesServiceScreen::kTache);
  else if (valeur == QLatin1String("Exporter") && !_c.enLigne)
    lancerTache(_exportWithRange(), abonnesServiceScreen::kTache);
  else if (valeur == QLatin1String("Importer") && !_c.enLigne)
    lancerTache(_importWithRange(), abonnesServiceScreen::kTache);
}

// One page prints service receipts, invoices and payment receipts; the title and the payment mode
// tell them apart. The iu given here identifies the printed document, usually a line's or a sale's
// key; the subscriber's own key travels inside abonne.
void AbonnesServiceScreen::ouvrirRecu(const Row& abonne, const Rows& lignes, const QString& iu,
                                      const QString& titre, const QString& mode) {
  QVariantList l;
  for (const Row& r : lignes) l << r;
  Navigateur::de(this)->push(QStringLiteral("ImprimerPrestationAbonne"),
                             {{QStringLiteral("abonne"), abonne},
                              {QStringLiteral("lignes"), l},
                              {QStringLiteral("iu"), iu},
                              {QStringLiteral("titre"), titre},
                              {QStringLiteral("modePaiement"), mode}});
}

QCoro::Task<> AbonnesServiceScreen::_addPrestation(Row abonne) {
  QPointer<AbonnesServiceScreen> self(this);
  auto* f = new FeuillePrestation(abonne, _c, window());
  // Read while the sheet still exists: it is gone by the time the wait resumes.
  auto iu = std::make_shared<QString>();
  connect(f, &QDialog::accepted, f, [f, iu] { *iu = f->iu(); });
  // Not a queued wait on the sheet's own signal: deleted first, the sheet would never resume it.
  const int r = co_await dialogueDate::attendre(f);
  if (!self || r != QDialog::Accepted) co_return;
  // Started and not waited for, so that the receipt does not have to wait for the list.
  lancerTache(_fetchData(), abonnesServiceScreen::kTache);
  Avis::succes(QStringLiteral("Prestation enregistrée."), 3000, window());
  // Read again after the entry, so the receipt lists all the pending services of the subscriber,
  // with the new one among them.
  const Rows enAttente = co_await paiementsAbonnes::prestations(_c, enTexte::champ(abonne, "iu"), true);
  if (!self) co_return;
  ouvrirRecu(abonne, enAttente, *iu, QStringLiteral("REÇU DE PRESTATIONS"));
}

// Works from a scanned or typed code to a recorded service without opening the entry sheet. A
// blank code is ignored without a notice.
void AbonnesServiceScreen::_scanPrestation(const QString& code) {
  const QString texte = code.trimmed();
  if (texte.isEmpty()) return;
  // Searched in _tous and not in the filtered rows, so that a card is recognised whatever the
  // search field or the chosen zone hides.
  const Row a = DialogueCodeAbonne::trouver(_tous, texte);
  if (a.isEmpty()) {
    Avis::erreur(QStringLiteral("Aucun abonné ne correspond au code : ") + texte, 5000, window());
    return;
  }
  Avis::succes(QStringLiteral("Abonné : ") + enTexte::champ(a, "nom"), 3000, window());
  // A warning only: the service is recorded for a subscriber of another zone as well.
  if (_gererParZone && !_zoneChoisie.isEmpty() && enTexte::champ(a, "zone") != _zoneChoisie)
    Avis::attention(
        QStringLiteral("Abonné de la zone « ") + _zoneNom(enTexte::champ(a, "zone")) + QStringLiteral(" »."),
        3000, window());
  lancerTache(_enregistrerPrestationDirecte(a), abonnesServiceScreen::kTache);
}

// Records one service at the subscriber's own unit price, dated today, then shows the receipt.
QCoro::Task<> AbonnesServiceScreen::_enregistrerPrestationDirecte(Row abonne) {
  QPointer<AbonnesServiceScreen> self(this);
  const double montant = lecteurNombre::champ(abonne, "cout_unit_prestation");
  // The price is tested through centimes, as the payment amounts are in _showPayer. A missing,
  // zero or negative price cannot be recorded unattended, so the usual entry sheet is opened
  // instead.
  if (montants::centimes(montant) <= 0) {
    Avis::attention(QStringLiteral("Tarif par défaut absent : saisie manuelle."), 3000, window());
    co_await _addPrestation(abonne);
    co_return;
  }
  const paiementsAbonnes::Contexte c = _c;
  QString iu;
  try {
    iu = co_await paiementsAbonnes::ajouterPrestation(
        c, abonne, horloge::maintenant().date().toString(formatsDate::kJourStocke),
        paiementsAbonnes::deviseParDefaut(abonne, c), QStringLiteral("Prestation enregistrée par scan QR"),
        montant);
  } catch (const std::exception& e) {
    if (self)
      Avis::erreur(QStringLiteral("Erreur enregistrement prestation: ") + texteErreur(e), 5000, window());
    co_return;
  }
  if (!self) co_return;
  // Asked for after the recording, so the new line is in the answer; its key, kept in iu, becomes
  // the receipt's.
  const Rows enAttente = co_await paiementsAbonnes::prestations(c, enTexte::champ(abonne, "iu"), true);
  if (!self) co_return;
  lancerTache(_fetchData(), abonnesServiceScreen::kTache);
  Avis::succes(
      QStringLiteral("Prestation enregistrée pour ") + enTexte::champ(abonne, "nom") + QStringLiteral("."),
      3000, window());
  ouvrirRecu(abonne, enAttente, iu, QStringLiteral("REÇU DE PRESTATIONS"));
}

// Shared end of the direct and the mobile payment. The reload starts before the receipt covers the
// register. If no line came back there is nothing to print, and the success notice stands alone.
void AbonnesServiceScreen::_apresPaiement(const Row& abonne, const Rows& lignes, const QString& mode) {
  Avis::succes(QStringLiteral("Paiement enregistré avec succès."), 3000, window());
  lancerTache(_fetchData(), abonnesServiceScreen::kTache);
  if (lignes.isEmpty()) return;
  ouvrirRecu(abonne, lignes, enTexte::champ(lignes.first(), "iu"), QStringLiteral("FACTURE DE PAIEMENT"),
             mode);
}

// Reads the pending services, lets the user choose amounts and a mode, then pays directly or
// through the mobile page. The same services rows serve for the dialog and for the payment, so
// what is settled is what the user was shown, even if a line was added meanwhile.
QCoro::Task<> AbonnesServiceScreen::_showPayer(Row abonne) {
  QPointer<AbonnesServiceScreen> self(this);
  const Rows services = co_await paiementsAbonnes::prestations(_c, enTexte::champ(abonne, "iu"), true);
  if (!self) co_return;
  if (services.isEmpty()) {
    Avis::attention(QStringLiteral("Aucune prestation à payer."), 3000, window());
    co_return;
  }
  auto* d = new DialoguePayerAbonne(abonne, services, _c, window());
  // The dialog is gone when the wait resumes, so its answers are copied into this shared tuple
  // while accepted is being emitted.
  auto choix = std::make_shared<std::tuple<QString, bool, QList<QPair<QString, double>>>>();
  connect(d, &QDialog::accepted, d, [d, choix] { *choix = {d->mode(), d->mobileMoney(), d->montants()}; });
  const int r = co_await dialogueDate::attendre(d);
  if (!self || r != QDialog::Accepted) co_return;
  const QString mode = std::get<0>(*choix);
  QList<QPair<QString, double>> sommes;
  // Amounts that are not positive in cents are left out: 20 USD typed beside 0 FC gives one
  // payment, of 20 USD.
  for (const auto& [devise, montant] : std::get<2>(*choix))
    if (montants::centimes(montant) > 0) sommes << qMakePair(devise, montant);
  if (std::get<1>(*choix) && !sommes.isEmpty()) {
    // Recorded from what the gateway took, even when the register closed meanwhile.
    const paiementsAbonnes::Contexte c = _c;
    // Fixes the currency in which the payment is recorded. The callback may report another one,
    // and conversionDevise::paiementMobile is given both, with the payment page's rate, to bring
    // the amount to this one.
    const QString deviseOpener = sommes.first().first;
    const ActionPaiementMobile action = [self, c, abonne, services, mode, deviseOpener](
                                            double montant, QString devise) -> QCoro::Task<bool> {
      // A plain return, not co_return: the lambda is no coroutine itself and only hands its
      // captures, by value, to one. As a coroutine it would read its captures from the closure,
      // which might be destroyed before the payment is recorded.
      return abonnesServiceScreen::enregistrerMobile(
          self, c, abonne, services, mode, deviseOpener,
          conversionDevise::paiementMobile(montant, devise, deviseOpener, PaiementMobileScreen::taux()));
    };
    const QVariantMap args =
        abonnesServiceScreen::argumentsMobile(abonne, mode, sommes.first().second, deviseOpener, action);
    Navigateur::de(this)->push(QStringLiteral("PaiementMobileAbonne"), args);
    // The work ends here for this method; recording and receipt now depend on the payment page
    // calling the action.
    co_return;
  }
  try {
    const Rows recu = co_await paiementsAbonnes::payer(_c, abonne, services, sommes, mode);
    if (self) _apresPaiement(abonne, recu, mode);
  } catch (const std::exception& e) {
    if (self) Avis::erreur(QStringLiteral("Erreur paiement: ") + texteErreur(e), 5000, window());
  }
}

// The sheet belongs to the window and deletes itself on closing. Its signals are tied to this
// screen, so they stop reaching it once the screen is destroyed.
QDialog* AbonnesServiceScreen::_showHistorique(const Row& abonne) {
  auto* f = new FeuilleHistoriquePrestations(abonne, _c, admin(), window());
  f->setAttribute(Qt::WA_DeleteOnClose);
  // A cancelled service changes what the subscriber owes, so the totals on the cards have to be
  // read again.
  connect(f, &FeuilleHistoriquePrestations::annulee, this,
          [this] { lancerTache(_fetchData(), abonnesServiceScreen::kTache); });
  connect(f, &FeuilleHistoriquePrestations::reimprimer, this, [this, abonne](const Rows& enAttente) {
    if (enAttente.isEmpty()) return;
    ouvrirRecu(abonne, enAttente, enTexte::champ(enAttente.first(), "iu"),
               QStringLiteral("REÇU DE PRESTATIONS"));
  });
  f->open();
  return f;
}

// Opened from a card for that subscriber, and from the title menu without one. A deleted payment
// reloads the list, since the unpaid totals may have changed.
QDialog* AbonnesServiceScreen::_showPaiements(const Row& abonne) {
  auto* f = new FeuillePaiementsAbonnes(abonne, _c, admin(), window());
  f->setAttribute(Qt::WA_DeleteOnClose);
  connect(f, &FeuillePaiementsAbonnes::paiementSupprime, this,
          [this] { lancerTache(_fetchData(), abonnesServiceScreen::kTache); });
  connect(f, &FeuillePaiementsAbonnes::reimprimer, this, [this, f](const Row& vente) {
    // The receipt goes over the register; the list comes back with it.
    f->hide();
    // The sheet was hidden and not closed, because closing would delete it. It waits, hidden, for
    // the register to come back.
    QPointer<QDialog> feuille(f);
    auto* nav = Navigateur::de(this);
    // The handler has to disconnect itself, so its connection is kept where the handler can reach
    // it. Each reprint makes a new connection, and it is in place before the receipt page is
    // pushed below.
    auto lien = std::make_shared<QMetaObject::Connection>();
    *lien = connect(nav, &Navigateur::pageChangee, f, [this, feuille, lien](QWidget* page) {
      // The signal also comes for other pages, the receipt's own among them; the sheet reopens
      // only when the register is the current page again.
      if (page != this) return;
      // Without this, each later return to the register would open the sheet once more.
      disconnect(*lien);
      if (feuille) feuille->open();
    });
    _reimprimerPaiement(vente);
  });
  f->open();
  return f;
}

// Prints the unpaid services as an invoice and records nothing. Its number is drawn afresh on each
// call and not saved here, so two prints of the same services carry different numbers.
QCoro::Task<> AbonnesServiceScreen::_genererFacture(Row abonne) {
  QPointer<AbonnesServiceScreen> self(this);
  const Rows impayees = co_await paiementsAbonnes::prestations(_c, enTexte::champ(abonne, "iu"), true);
  if (!self) co_return;
  if (impayees.isEmpty()) {
    Avis::attention(QStringLiteral("Aucune prestation impayée pour cet abonné."), 3000, window());
    co_return;
  }
  ouvrirRecu(abonne, impayees, AbonnesService::nouvelIu(), QStringLiteral("FACTURE"));
}

// Rebuilds a receipt from the sale row alone. The sale keeps the subscriber's iu in id_produit,
// and that is what links it back to the list.
void AbonnesServiceScreen::_reimprimerPaiement(const Row& vente) {
  const QString iuAbonne = enTexte::champ(vente, "id_produit");
  Row abonne;
  for (const Row& a : _tous)
    if (enTexte::champ(a, "iu") == iuAbonne) {
      abonne = a;
      break;
    }
  // The subscriber may have left the list since the payment. The sale's own client name and
  // telephone then stand in, with an empty category.
  if (abonne.isEmpty())
    abonne = Row{{QStringLiteral("nom"), vente.value(QStringLiteral("client"))},
                 {QStringLiteral("iu"), iuAbonne},
                 {QStringLiteral("telephone"), vente.value(QStringLiteral("tel_client"))},
                 {QStringLiteral("categorie"), QString()}};
  // Presents the sale in the columns of a service line, which is what the receipt page is given
  // elsewhere: tot_pv becomes montant, heure becomes heure_operation and user becomes nom_user.
  // The reprint therefore has a single line carrying the sale's total.
  const Row ligne{{QStringLiteral("date_operation"), vente.value(QStringLiteral("date_operation"))},
                  {QStringLiteral("heure_operation"), vente.value(QStringLiteral("heure"))},
                  {QStringLiteral("montant"), vente.value(QStringLiteral("tot_pv"))},
                  {QStringLiteral("devise"), vente.value(QStringLiteral("devise"))},
                  {QStringLiteral("nom_user"), vente.value(QStringLiteral("user"))},
                  {QStringLiteral("iu"), vente.value(QStringLiteral("iu"))}};
  ouvrirRecu(abonne, Rows{ligne}, enTexte::champ(vente, "iu"), QStringLiteral("REÇU DE PAIEMENT"),
             enTexte::champ(vente, "mode_paiement"));
}

namespace abonnesServiceScreen {
namespace {
// Takes one end of the chosen period as a day, without its time. A missing or invalid value gives
// no limit on that side. The period itself must be set, as it is read without a test; both callers
// return before this when the choice was cancelled.
std::optional<QDate> jour(const std::optional<QVariantMap>& periode, const char* cle) {
  const QDateTime d = periode->value(QString::fromLatin1(cle)).toDateTime();
  return d.isValid() ? std::optional<QDate>(d.date()) : std::nullopt;
}

// Errors stay six seconds, the other outcomes four. A kind added to Genre needs its own case here,
// or it would show nothing.
void montrerIssue(QWidget* ecran, const transfertAbonnes::Issue& issue) {
  switch (issue.genre) {
    case transfertAbonnes::Issue::Genre::Succes:
      Avis::succes(issue.message, 4000, ecran->window());
      break;
    case transfertAbonnes::Issue::Genre::Attention:
      Avis::attention(issue.message, 4000, ecran->window());
      break;
    case transfertAbonnes::Issue::Genre::Erreur:
      Avis::erreur(issue.message, 6000, ecran->window());
      break;
  }
}
}  // namespace
}  // namespace abonnesServiceScreen

QCoro::Task<> AbonnesServiceScreen::_exportWithRange() {
  QPointer<AbonnesServiceScreen> self(this);
  const std::optional<QVariantMap> periode = co_await ExportDateRangePicker::demander(this);
  if (!self || !periode) co_return;
  const transfertAbonnes::Issue issue =
      co_await transfertAbonnes::exportAll(_c.idm, _c.idSuc, abonnesServiceScreen::jour(periode, "start"),
                                           abonnesServiceScreen::jour(periode, "end"));
  // The notice is kept back when the register is no longer the visible page; the export itself has
  // finished by then either way.
  if (self && isVisible()) abonnesServiceScreen::montrerIssue(this, issue);
}

QCoro::Task<> AbonnesServiceScreen::_importWithRange() {
  QPointer<AbonnesServiceScreen> self(this);
  const std::optional<QVariantMap> periode = co_await ImportDateRangePicker::demander(this);
  if (!self || !periode) co_return;
  const transfertAbonnes::Issue issue =
      co_await transfertAbonnes::importAll(_c.idm, _c.idSuc, abonnesServiceScreen::jour(periode, "start"),
                                           abonnesServiceScreen::jour(periode, "end"));
  if (!self) co_return;
  if (isVisible()) abonnesServiceScreen::montrerIssue(this, issue);
  // Reloaded whatever the outcome and even when hidden, so that the list matches the table when
  // the user returns to it.
  co_await _fetchData();
}

namespace abonnesServiceScreen {
namespace {
// Process-wide holder of the replacement for the file dialog, empty by default. The reference lets
// setChoixFichier write it and _showExcelImport read it.
std::function<QString(QWidget*)>& choixFichier() {
  static std::function<QString(QWidget*)> f;
  return f;
}

// Writes the template workbook into the documents folder and gives its path. An empty folder path
// means that the folder could not be created, and it stops there.
QString ecrireModele() {
  const QString dossier = chemins::dossierDocuments(QStringLiteral("Quovane"));
  if (dossier.isEmpty()) throw ErreurMeruva(QStringLiteral("dossier Quovane impossible à créer"));
  const QString chemin = QDir(dossier).filePath(QStringLiteral("modele_abonnes.xlsx"));
  modeleClasseur::ecrire(chemin, SpreadsheetReader::templateRows(), QStringLiteral("Abonnes"));
  return chemin;
}
}  // namespace
}  // namespace abonnesServiceScreen

// Once set, the function answers for all register screens of the process. Passing an empty
// function brings the real file dialog back.
void AbonnesServiceScreen::setChoixFichier(std::function<QString(QWidget*)> choix) {
  abonnesServiceScreen::choixFichier() = std::move(choix);
}

// There is no wait inside, so the screen cannot disappear halfway and no QPointer is kept.
QCoro::Task<> AbonnesServiceScreen::_downloadTemplate() {
  try {
    const QString chemin = abonnesServiceScreen::ecrireModele();
    if (!isVisible()) co_return;
    // The notice with the path appears only when no program could open the file; otherwise the
    // opened template is answer enough.
    if (!ouvreurLien::ouvrirExterne(QUrl::fromLocalFile(chemin)))
      Avis::succes(QStringLiteral("Modèle enregistré : ") + chemin, 5000, window());
  } catch (const std::exception& e) {
    Avis::erreur(QStringLiteral("Erreur génération du modèle: ") + texteErreur(e), 5000, window());
  }
  co_return;
}

// Goes through branch, file, reading, zone and preview, in that order, and stops quietly if one of
// the choices is cancelled. It writes nothing itself: the rows are handed to the preview.
QCoro::Task<> AbonnesServiceScreen::_showExcelImport() {
  QPointer<AbonnesServiceScreen> self(this);
  const std::optional<SuccursaleChoisie> choix =
      co_await montrerChoixSuccursale(this, &DatabaseService::instance(), _c.idm, _c.enLigne);
  if (!self || !choix) co_return;
  // A choice without an id means the branch the screen already works in.
  const QString idSuc = choix->id.isEmpty() ? _c.idSuc : choix->id;
  const QString chemin =
      abonnesServiceScreen::choixFichier()
          ? abonnesServiceScreen::choixFichier()(this)
          : QFileDialog::getOpenFileName(this, QStringLiteral("Importer depuis Excel"), QString(),
                                         QStringLiteral("Tableur (*.xlsx *.csv *.xls)"));
  // The file dialog runs its own event loop, during which the screen can be destroyed, so the test
  // is needed here although nothing was awaited.
  if (!self || chemin.isEmpty()) co_return;
  QVariantList lignes;
  bool entete = false;
  try {
    const QVariantMap lu = SpreadsheetReader::mapToAbonnes(SpreadsheetReader::readRows(chemin));
    lignes = lu.value(QStringLiteral("abonnes")).toList();
    entete = lu.value(QStringLiteral("headerDetected")).toBool();
  } catch (const ErreurFormatTableur& e) {
    // The format error has a handler of its own ahead of the general one, and its message is shown
    // as it is, without the reading-error prefix.
    Avis::erreur(e.message(), 5000, window());
    co_return;
  } catch (const std::exception& e) {
    Avis::erreur(QStringLiteral("Erreur lecture du fichier: ") + texteErreur(e), 5000, window());
    co_return;
  }
  if (lignes.isEmpty()) {
    Avis::attention(QStringLiteral("Aucune ligne exploitable dans le fichier."), 3000, window());
    co_return;
  }
  if (_gererParZone && !_zones.isEmpty()) {
    const std::optional<QString> zone = co_await _pickZoneImport();
    // An unset value means the sheet was dismissed and ends the import. An empty text is a real
    // answer, "no zone", and goes on.
    if (!self || !zone) co_return;
    for (QVariant& v : lignes) {
      // toMap gives a copy, so the changed map has to be stored back into the list. The chosen
      // zone, even an empty one, replaces any zone the row already carried.
      QVariantMap m = v.toMap();
      m.insert(QStringLiteral("zone"), *zone);
      v = m;
    }
  }
  _showExcelPreview(lignes, choix->nom, idSuc, entete);
}

namespace abonnesServiceScreen {
namespace {
// The zone sheet of an import; the choice lands in `choisi` before it closes.
QDialog* feuilleZoneImport(QWidget* fenetre, const Rows& zones,
                           std::shared_ptr<std::optional<QString>> choisi) {
  auto* d = new QDialog(fenetre);
  d->setObjectName(QStringLiteral("zoneImport"));
  d->setWindowTitle(QStringLiteral("Importer dans quelle zone ?"));
  d->setMinimumWidth(360);
  auto* l = new QVBoxLayout(d);
  l->addWidget(libelle::simple(QStringLiteral("Importer dans quelle zone ?"), d, "titre"));
  auto* defile = defilement::zone(d);
  auto* porteur = surface::fond(defile, "transparent");
  auto* lp = new QVBoxLayout(porteur);
  // The order here is name then iu, the reverse of the similar helper in _choisirZone. Both are
  // strings, so swapping them would compile and put the name in the rows as their zone.
  auto ligne = [d, lp, porteur, choisi](const QString& nom, const QString& iu, const QString& icone) {
    auto* b = new QPushButton(icone + QStringLiteral("  ") + nom, porteur);
    b->setObjectName(QStringLiteral("zoneImport_") + (iu.isEmpty() ? QStringLiteral("aucune") : iu));
    b->setProperty("role", "discret");
    b->setStyleSheet(QStringLiteral("text-align: left;"));
    QObject::connect(b, &QPushButton::clicked, d, [d, choisi, iu] {
      *choisi = iu;
      d->accept();
    });
    lp->addWidget(b);
  };
  ligne(QStringLiteral("Aucune zone (tout)"), QString(), QStringLiteral("⊘"));
  for (const Row& z : zones) ligne(enTexte::champ(z, "nom"), enTexte::champ(z, "iu"), QStringLiteral("📍"));
  lp->addStretch(1);
  defile->setWidget(porteur);
  l->addWidget(defile, 1);
  clavier::retour(d);
  return d;
}
}  // namespace
}  // namespace abonnesServiceScreen

QCoro::Task<std::optional<QString>> AbonnesServiceScreen::_pickZoneImport() {
  QPointer<AbonnesServiceScreen> self(this);
  // Shared with the sheet, which is gone when the wait resumes. It stays unset if the sheet is
  // closed without a choice.
  auto choisi = std::make_shared<std::optional<QString>>();
  co_await dialogueDate::attendre(abonnesServiceScreen::feuilleZoneImport(window(), _zones, choisi));
  if (!self) co_return std::nullopt;
  co_return *choisi;
}

// Opens the preview and leaves the import to it; the result comes back by signal. The preview may
// outlive both its own closing and this screen, so its deletion is handled by the two connections
// below.
QDialog* AbonnesServiceScreen::_showExcelPreview(const QVariantList& rows, const QString& nomSuccursale,
                                                 const QString& idSuc, bool entete) {
  auto* a = new ApercuImportAbonnes(rows, nomSuccursale, idSuc, entete, window());
  QPointer<AbonnesServiceScreen> self(this);
  // Closing the preview while importation() is true must not delete it, since the running import
  // belongs to it. In that case the importe handler does the deletion.
  connect(a, &QDialog::finished, a, [a] {
    if (!a->importation()) a->deleteLater();
  });
  // Tied to the preview and not to the screen: if the screen were the context, its destruction
  // would drop the handler and the preview would not be deleted here. The screen is tested inside
  // instead.
  connect(a, &ApercuImportAbonnes::importe, a, [self, a](const importAbonnes::Resultat& r) {
    a->deleteLater();
    if (!self) return;
    QString texte = QString::number(r.abonnes) + QStringLiteral(" abonné(s) et ") +
                    QString::number(r.prestations) + QStringLiteral(" prestation(s) importés.");
    // With 12 subscribers, 30 services and 2 duplicates the notice gives the 12 and the 30, then a
    // second sentence for the 2 left out; without duplicates that sentence is absent.
    if (r.doublons > 0)
      texte += QLatin1Char(' ') + QString::number(r.doublons) +
               QStringLiteral(" abonné(s) déjà enregistré(s) non importé(s).");
    Avis::succes(texte, 5000, self->window());
    lancerTache(self->_fetchData(), QStringLiteral("Abonnés"));
  });
  a->open();
  return a;
}
