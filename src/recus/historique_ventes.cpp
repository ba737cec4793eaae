#include "recus/historique_ventes.h"

#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "core/abandon_hors_fil.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/minuterie.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "core/travailleur_base.h"
#include "recus/elements_historique.h"
#include "recus/historique_ventes_service.h"
#include "recus/pile_historique.h"
#include "ui/anneau.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/choix_succursale.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace hv = historiqueVentes;
namespace eh = elementsHistorique;
namespace ph = pileHistorique;

namespace {

QString quantiteTexte(double q) {
  return q == double(qint64(q)) ? QString::number(qint64(q)) : QString::number(q);
}

const QList<QPair<const char*, const char*>>& libellesDetails() {
  static const QList<QPair<const char*, const char*>> l = {{"id", "ID"},
                                                           {"produit", "Produit"},
                                                           {"id_produit", "ID Produit"},
                                                           {"qte", "Quantité"},
                                                           {"pv", "Prix de Vente"},
                                                           {"mois", "Mois"},
                                                           {"annee", "Année"},
                                                           {"id_categorie", "ID Catégorie"},
                                                           {"categorie_rired", "Catégorie Restaurant"},
                                                           {"heure", "Heure"},
                                                           {"delete_user", "Utilisateur Suppression"},
                                                           {"delete_time", "Heure Suppression"},
                                                           {"facture", "Numéro Facture"},
                                                           {"client", "Client"},
                                                           {"date_operation", "Date Opération"},
                                                           {"remise", "Remise"},
                                                           {"tva", "TVA"},
                                                           {"user", "Utilisateur"},
                                                           {"status", "Statut"},
                                                           {"id_suc", "ID Succursale"},
                                                           {"tot_pv", "Total Prix Vente"},
                                                           {"mode_paiement", "Mode Paiement"},
                                                           {"tel_client", "Téléphone Client"},
                                                           {"operation", "Opération"},
                                                           {"id_user", "ID Utilisateur"},
                                                           {"barcode", "Code-barres"},
                                                           {"etat", "État"},
                                                           {"id_enligne", "ID En Ligne"},
                                                           {"tableid", "ID Table"},
                                                           {"serveur", "Serveur"},
                                                           {"print_rired", "Impression Restaurant"},
                                                           {"iu", "IU"},
                                                           {"devise", "Devise"},
                                                           {"unite_vente", "Unité Vente"},
                                                           {"qte_vente", "Quantité Vente"},
                                                           {"qte_par_gros", "Quantité Gros"},
                                                           {"date_expiration", "Date Expiration"},
                                                           {"numero_lot", "Numéro Lot"},
                                                           {"pv_gros", "Prix Vente Gros"},
                                                           {"nature", "Nature"}};
  return l;
}

// The value cell of the details dialog: text and the role that colours it.
QLabel* celluleVente(const QString& cle, const QVariant& valeur, QWidget* parent) {
  static const QStringList montantsCles = {"pa", "pv", "remise", "tva", "tot_pa", "tot_pv", "pv_gros"};
  static const QStringList quantites = {"qte", "qte_vente", "qte_par_gros"};
  if (!valeur.isValid() || valeur.isNull()) {
    auto* l = libelle::simple(QStringLiteral("Non défini"), parent, "discret");
    QFont f = l->font();
    f.setItalic(true);
    l->setFont(f);
    return l;
  }
  if (lecteurNombre::nombreNatif(valeur) && montantsCles.contains(cle))
    return libelle::simple(montants::formatFr(valeur.toDouble()), parent);
  if (lecteurNombre::nombreNatif(valeur) && quantites.contains(cle))
    return libelle::simple(montants::formatQuantiteFr(valeur.toDouble()), parent);
  if (cle == QLatin1String("status") && lecteurNombre::nombreNatif(valeur)) {
    const bool actif = valeur.toDouble() == 0;
    return libelle::simple(actif ? QStringLiteral("Actif") : QStringLiteral("Inactif"), parent,
                           actif ? "succes" : "erreur");
  }
  const QString t = valeur.toString();
  if (t.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0)
    return libelle::simple(QStringLiteral("Non"), parent, "attention");
  if (t.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
    return libelle::simple(QStringLiteral("Oui"), parent, "succes");
  return libelle::simple(t, parent);
}

QCoro::Task<> choisirJourPeriode(QPointer<QDialog> dlg, QPointer<QLineEdit> champ, QString titre) {
  const QDate initiale = QDate::fromString(champ->text(), formatsDate::kJourStocke);
  const auto choix = co_await eh::choisirDate(dlg, QStringLiteral("calendrierPeriode"), titre,
                                              initiale.isValid() ? initiale : horloge::maintenant().date(),
                                              QDate(2000, 1, 1), QDate(2100, 12, 31));
  if (choix && champ) champ->setText(choix->toString(formatsDate::kJourStocke));
}

// A read-only day field of the period dialog with its calendar button.
QLineEdit* champPeriodeVentes(QDialog* d, QFormLayout* form, const QString& nom, const QDate& valeur,
                              const QString& libelle) {
  auto* e = new QLineEdit(valeur.toString(formatsDate::kJourStocke), d);
  e->setObjectName(nom);
  e->setReadOnly(true);
  e->setPlaceholderText(QStringLiteral("aaaa-mm-jj"));
  auto* choisir = bouton::simple(QStringLiteral("📅"), d, {}, nom + QStringLiteral("Calendrier"));
  choisir->setToolTip(libelle);
  choisir->setAccessibleName(libelle);
  QObject::connect(choisir, &QPushButton::clicked, d, [d, e, libelle] {
    lancerTache(choisirJourPeriode(d, e, libelle), QStringLiteral("Historique: date"));
  });
  auto* ligne = new QHBoxLayout;
  ligne->addWidget(e, 1);
  ligne->addWidget(choisir);
  form->addRow(libelle, ligne);
  return e;
}
}  // namespace

HistoriqueVentes::HistoriqueVentes(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("HistoriqueVentes"));
  const hv::Periode mois = hv::moisCourant(horloge::maintenant().date());
  _debut = mois.debut;
  _fin = mois.fin;

  auto* racine = disposition::colonne(this, {}, 0);
  QFrame* barre = eh::barre(this, QStringLiteral("Historique"), &_sousTitre);
  auto* ligneBarre = static_cast<QHBoxLayout*>(barre->layout());
  _boutonSuccursale = eh::bouton(QStringLiteral("⌂"), QStringLiteral("Choisir une succursale"),
                                 QStringLiteral("choisirSuccursale"), barre);
  auto* chercher =
      eh::bouton(QStringLiteral("🔍"), QStringLiteral("Rechercher"), QStringLiteral("rechercher"), barre);
  auto* mois_ = eh::bouton(QStringLiteral("⟳"), QStringLiteral("Afficher le mois en cours"),
                           QStringLiteral("moisEnCours"), barre);
  ligneBarre->addWidget(_boutonSuccursale);
  ligneBarre->addWidget(chercher);
  ligneBarre->addWidget(mois_);
  ligneBarre->addWidget(new ImageTheme(QStringLiteral("assets/images/logomeruva.png"), QSize(40, 35), barre));
  racine->addWidget(barre);
  connect(barre->findChild<QToolButton*>(QStringLiteral("retour")), &QToolButton::clicked, this,
          &HistoriqueVentes::retourArriere);
  connect(_boutonSuccursale, &QToolButton::clicked, this,
          [this] { lancerTache(_chooseSuccursale(), QStringLiteral("Historique: succursale")); });
  connect(chercher, &QToolButton::clicked, this,
          [this] { lancerTache(montrerRecherche(), QStringLiteral("Historique: période")); });
  connect(mois_, &QToolButton::clicked, this,
          [this] { lancerTache(revenirAuMoisCourant(), QStringLiteral("Historique: mois")); });

  auto* corps = disposition::colonne(nullptr, {12, 10, 12, 0}, 8);
  _recherche = saisie::champ(this, QStringLiteral("recherche"),
                             QStringLiteral("Recherche par produit, client, facture..."));
  _recherche->setClearButtonEnabled(true);
  corps->addWidget(_recherche);
  _minuterie = new Minuterie(this);
  connect(_recherche, &QLineEdit::textChanged, this, [this] { _minuterie->demarrer(horloge::delaiMs(300)); });
  connect(_minuterie, &Minuterie::ecoulee, this, &HistoriqueVentes::appliquerFiltres);

  auto* ligneFiltres = new QHBoxLayout;
  const QStringList libellesPuces = {QStringLiteral("Aujourd'hui"), QStringLiteral("Semaine"),
                                     QStringLiteral("Mois"), QStringLiteral("Année")};
  _puces = ph::puces(this, ligneFiltres, libellesPuces, [this](const QString& cle) {
    lancerTache(appliquerRapide(cle), QStringLiteral("Historique: plage"));
  });
  ligneFiltres->addStretch(1);
  _choixDevise = new QComboBox(this);
  _choixDevise->setObjectName(QStringLiteral("devise"));
  _choixDevise->setPlaceholderText(QStringLiteral("Devise"));
  _choixDevise->setMinimumWidth(110);
  connect(_choixDevise, &QComboBox::activated, this, [this](int i) {
    _devise = i <= 0 ? QString() : _choixDevise->itemText(i);
    appliquerFiltres();
  });
  ligneFiltres->addWidget(_choixDevise);
  corps->addLayout(ligneFiltres);

  _pile = new QStackedWidget(this);
  ph::ajouterAttente(_pile);
  _vide = libelle::simple(QStringLiteral("Aucune vente trouvée"), _pile, "discret");
  _vide->setObjectName(QStringLiteral("vide"));
  _vide->setAlignment(Qt::AlignCenter);
  _pile->addWidget(_vide);
  ph::ajouterListe(_pile, &_cartes, &_plus);
  connect(_plus, &QPushButton::clicked, this, &HistoriqueVentes::ajouterCartes);
  corps->addWidget(_pile, 1);
  racine->addLayout(corps, 1);

  _voileOccupe = new QWidget(this);
  _voileOccupe->setObjectName(QStringLiteral("occupe"));
  auto* lv = new QVBoxLayout(_voileOccupe);
  lv->addWidget(new Anneau(40, _voileOccupe), 0, Qt::AlignCenter);
  _voileOccupe->hide();

  clavier::premierFocus(this, _recherche);
  clavier::retour(this, [this] { retourArriere(); });
  majListe();
  lancerTache(initialiserDonnees(), QStringLiteral("Historique des ventes"));
  suiviReception::suivre(this, {QStringLiteral("ventes")}, [this] { return chercherVentes(_debut, _fin); });
}

HistoriqueVentes::~HistoriqueVentes() {
  // A month of lines freed on the UI thread held it as the screen closed.
  abandonnerHorsFil(std::pair(std::move(_lignes), std::move(_affichees)));
}

void HistoriqueVentes::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _voileOccupe->setGeometry(rect());
}

void HistoriqueVentes::retourArriere() {
  const QString secteur = preference::texte("secteur");
  if (estSecteur(secteur, u"RESTAURANT"))
    naviguerVers(QStringLiteral("RestaurantManagementScreen"));
  else if (secteurParmi(secteur, {u"SALLE DE JEUX", u"HOTEL", u"APPARTEMENTS", u"LOCATION DES BIENS"}))
    naviguerVers(QStringLiteral("BiensLocationScreen"));
  else
    naviguerVers(QStringLiteral("CaisseScreen"));
}

void HistoriqueVentes::naviguerVers(const QString& ecran) {
  if (auto* nav = Navigateur::de(this)) nav->replace(ecran);
}

void HistoriqueVentes::lireRole() {
  _role = preference::texte("role");
  _idsuc = preference::texte("idsuc");
  _idm = preference::texte("idm");
  _nom = preference::texte("nom");
  _supprimerVente = preference::texte("supprimer_vente");
  _internetOnly = preference::texte("internet_only", QStringLiteral("non"));
  _idSucChoisie = _idsuc;
  _nomSucChoisie = preference::nomSuccursale();
  majEntete();
}

QCoro::Task<> HistoriqueVentes::initialiserDonnees() {
  QPointer<HistoriqueVentes> self(this);
  lireRole();
  co_await chercherVentes();
  if (!self) co_return;
  // A load that ended showed its cards already: a second page built at once doubled the pause.
  if (!_chargement) co_return;
  _chargement = false;
  majListe();
}

namespace recusHistoriqueVentes {
namespace {
// A month of a busy shop is tens of thousands of lines: read off the UI thread, with their currencies
// (gathered row by row, they held it too). Not a coroutine: no frame holds the job's lambda.
QCoro::Task<std::pair<Rows, QStringList>> ventesSurFil(QString idm, QString idSuc, QDate debut, QDate fin) {
  static TravailleurBase lecteur;
  return lecteur.executer([=](ConnexionSqlite& c) {
    Rows lignes = hv::chargerLocal(c, idm, idSuc, debut, fin);
    QStringList devises = hv::devises(lignes);
    return std::pair<Rows, QStringList>(std::move(lignes), std::move(devises));
  });
}
}  // namespace
}  // namespace recusHistoriqueVentes

QCoro::Task<> HistoriqueVentes::chercherVentes(std::optional<QDate> debut, std::optional<QDate> fin) {
  QPointer<HistoriqueVentes> self(this);
  const int generation = ++_generation;
  const QString idm = preference::texte("idm");
  const bool enLigne = preference::texte("internet_only", QStringLiteral("non")) == QLatin1String("oui");
  const hv::Periode mois = hv::moisCourant(horloge::maintenant().date());
  const QDate d = debut.value_or(mois.debut), f = fin.value_or(mois.fin);
  const QString idSuc = _idSucChoisie;
  Rows lignes;
  std::optional<QStringList> devises;
  if (enLigne) {
    try {
      lignes = co_await hv::chargerEnLigne(idm, idSuc, d, f);
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Erreur _fetchVentesOnline: ") + texteErreur(e);
      if (self && generation == _generation)
        message(QStringLiteral("Erreur de chargement: ") + texteErreur(e), true);
    }
  } else {
    try {
      co_await DatabaseService::instance().database();
      if (!self || generation != _generation) co_return;
      auto lu = co_await recusHistoriqueVentes::ventesSurFil(idm, idSuc, d, f);
      lignes = std::move(lu.first);
      devises = std::move(lu.second);
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Historique des ventes non rechargé : ") + texteErreur(e);
      if (self && generation == _generation)
        message(QStringLiteral("Erreur de chargement: ") + texteErreur(e), true);
      co_return;
    }
  }
  // Only the latest load speaks.
  if (!self || generation != _generation) co_return;
  _devises = devises ? *devises : hv::devises(lignes);
  if (!_devises.contains(_devise)) _devise.clear();
  _lignes = std::move(lignes);
  _chargement = false;
  appliquerFiltres();
}

QCoro::Task<> HistoriqueVentes::chargerVentesAvecAttente(QDate debut, QDate fin) {
  QPointer<HistoriqueVentes> self(this);
  ++_occupe;
  majOccupe();
  co_await chercherVentes(debut, fin);
  if (!self) co_return;
  --_occupe;
  majOccupe();
}

void HistoriqueVentes::appliquerFiltres() {
  _affichees = hv::filtrer(_lignes, _recherche->text(), _devise);
  majListe();
}

QCoro::Task<> HistoriqueVentes::appliquerRapide(QString cle) {
  const hv::Periode p = hv::periodeRapide(cle, horloge::maintenant().date());
  _debut = p.debut;
  _fin = p.fin;
  _rapide = cle;
  majEntete();
  co_await chargerVentesAvecAttente(_debut, _fin);
}

QCoro::Task<> HistoriqueVentes::revenirAuMoisCourant() {
  const hv::Periode p = hv::moisCourant(horloge::maintenant().date());
  _debut = p.debut;
  _fin = p.fin;
  majEntete();
  co_await chargerVentesAvecAttente(_debut, _fin);
}

QCoro::Task<> HistoriqueVentes::montrerRecherche() {
  QPointer<HistoriqueVentes> self(this);
  QPointer<QDialog> d = new QDialog(this);
  d->setObjectName(QStringLiteral("dialoguePeriode"));
  d->setWindowTitle(QStringLiteral("Rechercher par période"));
  d->setMinimumWidth(380);
  auto* l = new QVBoxLayout(d);
  l->addWidget(libelle::simple(QStringLiteral("Rechercher par période"), d, "titre"));
  auto* form = new QFormLayout;
  QLineEdit* du =
      champPeriodeVentes(d, form, QStringLiteral("dateDebut"), _debut, QStringLiteral("Date de début"));
  QLineEdit* au = champPeriodeVentes(d, form, QStringLiteral("dateFin"), _fin, QStringLiteral("Date de fin"));
  l->addLayout(form);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annuler"));
  auto* rechercher =
      bouton::simple(QStringLiteral("Rechercher"), d, "primaire", QStringLiteral("lancerRecherche"));
  boutons->addWidget(annuler);
  boutons->addWidget(rechercher);
  l->addLayout(boutons);
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  connect(rechercher, &QPushButton::clicked, d, [d, du, au] {
    if (du->text().isEmpty() || au->text().isEmpty())
      BarreMessage::montrer(d, QStringLiteral("Veuillez sélectionner les deux dates"), 3000,
                            theme::kRougeErreur);
    else
      d->accept();
  });
  clavier::actionPrincipale(d, rechercher);
  clavier::retour(d);
  clavier::premierFocus(d, rechercher);
  const int r = co_await dialogueDate::attendre(d);
  if (!d) co_return;
  const QDate a = QDate::fromString(du->text(), formatsDate::kJourStocke);
  const QDate b = QDate::fromString(au->text(), formatsDate::kJourStocke);
  if (!self || r != QDialog::Accepted) co_return;
  _debut = a;
  _fin = b;
  majEntete();
  co_await chargerVentesAvecAttente(_debut, _fin);
}

QCoro::Task<> HistoriqueVentes::_chooseSuccursale() {
  QPointer<HistoriqueVentes> self(this);
  const auto choix = co_await montrerChoixSuccursale(this, &DatabaseService::instance(), _idm,
                                                     _internetOnly == QLatin1String("oui"));
  if (!self || !choix) co_return;
  _idSucChoisie = choix->id;
  _nomSucChoisie = choix->nom;
  majEntete();
  co_await chargerVentesAvecAttente(_debut, _fin);
}

void HistoriqueVentes::majEntete() {
  const bool admin = _role == QLatin1String("Admin");
  _boutonSuccursale->setVisible(admin);
  if (admin)
    _sousTitre->setText(_idSucChoisie.isEmpty() ? QString::fromLatin1(succursales::kToutes) : _nomSucChoisie);
  else
    _sousTitre->setText(_debut.toString(formatsDate::kJour) + QStringLiteral(" - ") +
                        _fin.toString(formatsDate::kJour));
  for (QPushButton* p : _puces) p->setChecked(p->property("cle").toString() == _rapide);
}

void HistoriqueVentes::majOccupe() {
  _voileOccupe->setGeometry(rect());
  _voileOccupe->setVisible(_occupe > 0);
  if (_occupe > 0) _voileOccupe->raise();
}

void HistoriqueVentes::majListe() {
  _choixDevise->blockSignals(true);
  _choixDevise->clear();
  _choixDevise->addItem(QStringLiteral("Toutes"));
  _choixDevise->addItems(_devises);
  _choixDevise->setCurrentIndex(_devise.isEmpty() ? 0 : _devises.indexOf(_devise) + 1);
  _choixDevise->setVisible(!_devises.isEmpty());
  _choixDevise->blockSignals(false);

  _cartesMontrees = 0;
  if (ph::remettre(_pile, _cartes, _chargement, _affichees.isEmpty())) ajouterCartes();
}

void HistoriqueVentes::ajouterCartes() {
  _cartesMontrees =
      ph::ajouterPage(_cartes, _plus, _cartesMontrees, int(_affichees.size()), [this](int i) -> QWidget* {
        return i < _affichees.size() ? construireElementVente(_affichees.at(i)) : nullptr;
      });
}

QWidget* HistoriqueVentes::construireElementVente(const Row& l) {
  auto* carte = carte::cadre(nullptr, QStringLiteral("vente_") + l.value(QStringLiteral("id")).toString());
  carte->setProperty("idVente", l.value(QStringLiteral("id")));
  auto* g = new QGridLayout(carte);
  g->setContentsMargins(12, 10, 12, 10);
  g->setHorizontalSpacing(12);
  g->setVerticalSpacing(4);
  auto* produit = libelle::simple(enTexte::champ(l, "produit"), carte);
  QFont gras = produit->font();
  gras.setBold(true);
  produit->setFont(gras);
  produit->setMinimumWidth(80);
  produit->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  g->addWidget(produit, 0, 0);
  const double qte = lecteurNombre::valeur(l.value(QStringLiteral("qte"))).value_or(0);
  g->addWidget(libelle::simple(QStringLiteral("Qté: ") + quantiteTexte(qte), carte), 0, 1, Qt::AlignRight);
  auto* client = libelle::simple(enTexte::champ(l, "client"), carte, "discret");
  client->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  g->addWidget(client, 1, 0);
  g->addWidget(
      libelle::simple(
          (enTexte::champ(l, "date_operation") + QLatin1Char(' ') + enTexte::champ(l, "heure")).trimmed(),
          carte, "discret"),
      1, 1, Qt::AlignRight);
  g->addWidget(libelle::simple(enTexte::champ(l, "facture"), carte), 2, 0);
  g->addWidget(libelle::simple(
                   QStringLiteral("PV: ") +
                       montants::formatFr(lecteurNombre::valeur(l.value(QStringLiteral("pv"))).value_or(0)),
                   carte),
               2, 1, Qt::AlignRight);
  g->addWidget(libelle::simple(QStringLiteral("Remise: ") +
                                   montants::formatFr(
                                       lecteurNombre::valeur(l.value(QStringLiteral("remise"))).value_or(0)) +
                                   QLatin1Char(' '),
                               carte, "discret"),
               3, 0);
  g->addWidget(libelle::simple(
                   QStringLiteral("TVA: ") +
                       montants::formatFr(lecteurNombre::valeur(l.value(QStringLiteral("tva"))).value_or(0)) +
                       QLatin1Char(' '),
                   carte, "discret"),
               3, 1, Qt::AlignRight);
  auto* total =
      libelle::simple(QStringLiteral("Total: ") + montants::formatFr(hv::total(l)), carte, "succes");
  total->setObjectName(QStringLiteral("total"));
  total->setFont(gras);
  g->addWidget(total, 4, 0);
  auto* actions = new QHBoxLayout;
  auto* details =
      bouton::simple(QStringLiteral("Voir les détails"), carte, "lien", QStringLiteral("details"));
  auto* imprimer =
      bouton::simple(QStringLiteral("Imprimer"), carte, "secondaire", QStringLiteral("imprimer"));
  auto* supprimer = bouton::simple(QStringLiteral("Supprimer"), carte, "danger", QStringLiteral("supprimer"));
  actions->addWidget(details);
  actions->addWidget(imprimer);
  actions->addWidget(supprimer);
  g->addLayout(actions, 4, 1, Qt::AlignRight);
  g->setColumnStretch(0, 1);
  connect(details, &QPushButton::clicked, this, [this, l] { montrerDetailsVente(l); });
  connect(imprimer, &QPushButton::clicked, this, [this, l] {
    if (auto* nav = Navigateur::de(this))
      nav->push(QStringLiteral("ImprimerVentesEncoreScreen"),
                {{QStringLiteral("facture"), l.value(QStringLiteral("facture")).toString()},
                 {QStringLiteral("date"), l.value(QStringLiteral("date_operation")).toString()},
                 {QStringLiteral("client"), l.value(QStringLiteral("client")).toString()},
                 {QStringLiteral("succursale"), l.value(QStringLiteral("id_suc")).toString()}});
  });
  connect(supprimer, &QPushButton::clicked, this, [this, l] {
    lancerTache(demanderConfirmationSuppression(l), QStringLiteral("Historique: suppression"));
  });
  carte->installEventFilter(this);
  return carte;
}

bool HistoriqueVentes::eventFilter(QObject* o, QEvent* e) {
  // A card dragged sideways over a third of its width asks to go.
  auto* carte = qobject_cast<QFrame*>(o);
  if (carte && carte->property("idVente").isValid()) {
    if (e->type() == QEvent::MouseButtonPress)
      carte->setProperty("departGlisse", static_cast<QMouseEvent*>(e)->position().x());
    else if (e->type() == QEvent::MouseButtonRelease && carte->property("departGlisse").isValid()) {
      const double dx =
          static_cast<QMouseEvent*>(e)->position().x() - carte->property("departGlisse").toDouble();
      carte->setProperty("departGlisse", QVariant());
      if (std::abs(dx) > carte->width() / 3.0) glisser(carte);
    }
  }
  return QWidget::eventFilter(o, e);
}

void HistoriqueVentes::glisser(QWidget* carte) {
  const QVariant id = carte->property("idVente");
  Row ligne;
  for (const Row& l : _affichees)
    if (l.value(QStringLiteral("id")) == id) ligne = l;
  if (ligne.isEmpty()) return;
  auto tache = [](QPointer<HistoriqueVentes> self, QPointer<QWidget> c, Row l) -> QCoro::Task<> {
    const bool part = co_await self->confirmerGlissement(l);
    if (!self || !part) co_return;
    // The card stays gone whatever the deletion gives.
    if (c) {
      c->hide();
      c->deleteLater();
    }
    const QVariant id = l.value(QStringLiteral("id"));
    self->_affichees.removeIf([&](const Row& r) { return r.value(QStringLiteral("id")) == id; });
    co_await self->supprimerVenteChoisie(l);
  };
  lancerTache(tache(this, carte, ligne), QStringLiteral("Historique: glissement"));
}

void HistoriqueVentes::montrerDetailsVente(const Row& ligne) {
  // A card carries only what it shows: the details read the whole line.
  if (_internetOnly == QLatin1String("oui")) {
    lancerTache(detailsEnLigne(ligne), QStringLiteral("Historique: détails"));
    return;
  }
  Row l = ligne;
  try {
    if (const auto complete = hv::ligneComplete(ligne.value(QStringLiteral("id")))) l = *complete;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Détail complet de la vente non lu : ") + texteErreur(e);
  }
  ouvrirDetails(l);
}

QCoro::Task<> HistoriqueVentes::detailsEnLigne(Row ligne) {
  QPointer<HistoriqueVentes> self(this);
  Row l = ligne;
  try {
    const std::optional<Row> complete = co_await hv::ligneEnLigne(_idm, ligne.value(QStringLiteral("id")));
    if (complete) l = *complete;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Détail complet de la vente non lu : ") + texteErreur(e);
  }
  if (self) ouvrirDetails(l);
}

void HistoriqueVentes::ouvrirDetails(const Row& l) {
  auto* d = new QDialog(this);
  d->setObjectName(QStringLiteral("detailsVente"));
  d->setWindowTitle(QStringLiteral("Détails de la Vente"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setMaximumSize(800, 600);
  d->resize(560, 560);
  auto* lay = new QVBoxLayout(d);
  auto* haut = new QHBoxLayout;
  haut->addWidget(libelle::simple(QStringLiteral("Détails de la Vente"), d, "titre"), 1);
  auto* fermer = bouton::outil(QStringLiteral("✕"), QStringLiteral("Fermer"), d, QStringLiteral("fermer"));
  connect(fermer, &QToolButton::clicked, d, &QDialog::close);
  haut->addWidget(fermer);
  lay->addLayout(haut);
  const QVariant facture = l.value(QStringLiteral("facture"));
  lay->addWidget(libelle::simple(
      QStringLiteral("Facture: ") + (facture.isValid() ? facture.toString() : QStringLiteral("N/A")) +
          QStringLiteral(" - ") + l.value(QStringLiteral("date_operation")).toString(),
      d, "sous-titre"));
  auto* table = new QTableWidget(0, 2, d);
  table->setObjectName(QStringLiteral("tableDetails"));
  table->setHorizontalHeaderLabels({QStringLiteral("Champ"), QStringLiteral("Valeur")});
  table->horizontalHeader()->setStretchLastSection(true);
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (const QString& cle : hv::cles()) {
    const char* libelle = nullptr;
    for (const auto& [c, lib] : libellesDetails())
      if (cle == QLatin1String(c)) libelle = lib;
    if (!libelle || !l.contains(cle)) continue;
    const int r = table->rowCount();
    table->insertRow(r);
    table->setItem(r, 0, new QTableWidgetItem(QString::fromUtf8(libelle)));
    auto* cellule = celluleVente(cle, l.value(cle), table);
    cellule->setContentsMargins(6, 0, 6, 0);
    table->setCellWidget(r, 1, cellule);
  }
  table->resizeColumnToContents(0);
  lay->addWidget(table, 1);
  const QString devise =
      l.value(QStringLiteral("devise")).isValid() && !l.value(QStringLiteral("devise")).isNull()
          ? l.value(QStringLiteral("devise")).toString()
          : QStringLiteral("FC");
  auto* total = libelle::simple(
      QStringLiteral("Total Vente: ") + montants::formatMontant(hv::total(l), devise), d, "titre");
  total->setObjectName(QStringLiteral("totalVente"));
  lay->addWidget(total);
  clavier::retour(d);
  poserVoile(d);
  d->open();
}

bool HistoriqueVentes::autoriseASupprimer() {
  if (hv::peutSupprimer(_role, PreferencesStore::instance().containsKey(QStringLiteral("supprimer_vente"))
                                   ? QVariant(_supprimerVente)
                                   : QVariant()))
    return true;
  message(QStringLiteral("Action non autorisée pour ce rôle."), true);
  return false;
}

QCoro::Task<> HistoriqueVentes::demanderConfirmationSuppression(Row ligne) {
  QPointer<HistoriqueVentes> self(this);
  if (!autoriseASupprimer()) co_return;
  const bool oui = co_await eh::confirmer(
      this, QStringLiteral("confirmerSuppression"), QStringLiteral("Confirmer la suppression"),
      QStringLiteral("Voulez-vous vraiment supprimer cet enregistrement ? Cette action est irréversible."),
      QStringLiteral("Annuler"), QStringLiteral("Confirmer"));
  if (!self || !oui) co_return;
  co_await supprimerVenteChoisie(ligne);
}

QCoro::Task<bool> HistoriqueVentes::confirmerGlissement(Row ligne) {
  if (!autoriseASupprimer()) co_return false;
  co_return co_await eh::confirmer(this, QStringLiteral("confirmerGlissement"),
                                   QStringLiteral("Confirmer la suppression"),
                                   QStringLiteral("Voulez-vous vraiment supprimer cet enregistrement ?"),
                                   QStringLiteral("Annuler"), QStringLiteral("Supprimer"));
}

QCoro::Task<> HistoriqueVentes::supprimerVenteChoisie(Row ligne) {
  if (_internetOnly == QLatin1String("oui"))
    co_await supprimerVenteEnLigne(ligne);
  else
    co_await supprimerVenteHorsLigne(ligne);
}

QCoro::Task<> HistoriqueVentes::supprimerVenteHorsLigne(Row ligne) {
  QPointer<HistoriqueVentes> self(this);
  hv::ResultatSuppression r;
  try {
    r = hv::supprimerLocal(ligne.value(QStringLiteral("id")), _nom, horloge::maintenant());
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Vente non supprimée : ") + texteErreur(e);
    message(QStringLiteral("Une erreur est survenue lors de la suppression."), true);
    co_return;
  }
  message(hv::message(r.issue), r.issue == hv::IssueSuppression::Introuvable);
  if (r.issue == hv::IssueSuppression::Introuvable) co_return;
  lancerTache(initialiserDonnees(), QStringLiteral("Historique des ventes"));
  co_await envois(r.barcode);
}

QCoro::Task<> HistoriqueVentes::envois(QString barcode) {
  QPointer<HistoriqueVentes> self(this);
  ++_occupe;
  majOccupe();
  const QString ventes = co_await hv::envoiVentes();
  if (!self) co_return;
  --_occupe;
  majOccupe();
  if (!ventes.isEmpty()) message(ventes, ventes.startsWith(QLatin1String("Aucune")));
  ++_occupe;
  majOccupe();
  const QString produits = co_await hv::envoiProduits(barcode);
  if (!self) co_return;
  --_occupe;
  majOccupe();
  if (!produits.isEmpty()) message(produits, produits.startsWith(QLatin1String("Pas de")));
}

QCoro::Task<> HistoriqueVentes::supprimerVenteEnLigne(Row ligne) {
  QPointer<HistoriqueVentes> self(this);
  ++_occupe;
  majOccupe();
  try {
    co_await hv::supprimerEnLigne(ligne, _nom, horloge::maintenant());
    if (!self) co_return;
    message(QStringLiteral("Vente supprimée avec succès."), false);
    retirerLigne(ligne.value(QStringLiteral("id")));
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur supprimerVenteEnLigne: ") + texteErreur(e);
    if (self) message(QStringLiteral("Erreur lors de la suppression: ") + texteErreur(e), true);
  }
  if (!self) co_return;
  --_occupe;
  majOccupe();
}

void HistoriqueVentes::retirerLigne(const QVariant& id) {
  auto meme = [&](const Row& r) { return r.value(QStringLiteral("id")) == id; };
  _lignes.removeIf(meme);
  _affichees.removeIf(meme);
  majListe();
}

void HistoriqueVentes::message(const QString& texte, bool erreur) {
  BarreMessage::montrer(this, texte, 4000, erreur ? theme::kRougeErreur : theme::kVertSucces);
}
