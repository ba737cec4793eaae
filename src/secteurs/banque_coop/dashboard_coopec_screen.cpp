#include "secteurs/banque_coop/dashboard_coopec_screen.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "accueil/barre_accueil.h"
#include "accueil/dashboard_entry_hook.h"
#include "accueil/logo_entreprise.h"
#include "accueil/menu_accueil.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "notifications/notification_bell.h"
#include "secteurs/banque_coop/accueil_banque_coop.h"
#include "secteurs/banque_coop/feuille_coopec.h"
#include "succursales/succursale_switcher.h"
#include "ui/barre_message.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte_touchable.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/navigateur.h"
#include "ui/page_attente.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace dashboardCoopecScreen {
namespace {
const QString kContexte = QStringLiteral("Accueil banque");

const QList<EntreeMenuAccueil>& entrees() {
  static const QList<EntreeMenuAccueil> e{
      {"Produit Epargne", "Produit Epargne", "Produits d'épargne proposés et leurs conditions.", "☰", nullptr,
       false},
      // The credit products have no other way in.
      {"Produit Crédit", "Produit Crédit", "Produits de crédit proposés, taux et durées.", "💳", nullptr,
       false},
      {"Profil", "Profil", "Informations de l'entreprise, réglages et options.", "👤", nullptr, false},
      {"Exporter", "Exporter les opérations", "Envoie vos données locales vers le serveur.", "⬆", nullptr,
       false},
      {"Rapport de Trésorerie", "Rapport de Trésorerie", "Mouvements et solde d'une caisse sur une période.",
       "📊", nullptr, false},
      {"Historique", "Historique", "Opérations passées, avec leur date et leur auteur.", "🕘", nullptr, false},
      {"Succursales", "Succursales", "Points de vente de l'entreprise et leurs utilisateurs.", "🏬", nullptr,
       true},
      {"Travailleurs", "Travailleurs", "Fiches du personnel, présences, salaires et avances.", "👥", nullptr,
       true},
      {"Transactions Mobile Money", "Transactions Mobile Money",
       "Paiements reçus par Mobile Money et leur statut.", "📱", nullptr, true},
      {"Fichiers Sauvegardés", "Fichiers Sauvegardés",
       "Documents PDF et Excel produits depuis l'application.", "📁", nullptr, false},
      {"Télécharger", "Télécharger logo", "Récupère le logo de l'entreprise pour vos documents.", "⬇",
       nullptr, false},
      {"Annonces", "Annonces", "Nouveautés et informations de l'éditeur.", "📣", nullptr, false},
  };
  return e;
}

void pousser(Navigateur* nav, const char* page, const QVariantMap& args = {}) {
  if (nav) nav->push(QString::fromLatin1(page), args);
}

bool admin(const QString& role) { return role.toLower() == QLatin1String("admin"); }

const QString kDeconnexion = QStringLiteral("Déconnexion");
}  // namespace
}  // namespace dashboardCoopecScreen

bool DashboardCoopecScreen::estHomme(const QString& civilite) {
  const QString c = civilite.trimmed().toLower();
  return c == QLatin1String("m") || c == QLatin1String("mr") || c == QLatin1String("mr.");
}

QStringList DashboardCoopecScreen::clesMenu(const QString& role) {
  return menuAccueil::cles(dashboardCoopecScreen::entrees(), dashboardCoopecScreen::admin(role),
                           dashboardCoopecScreen::kDeconnexion);
}

DashboardCoopecScreen::Chiffres DashboardCoopecScreen::loadDashboardData(const QString& dateJour) {
  auto& p = PreferencesStore::instance();
  const QString email = p.texte(QStringLiteral("email"));
  const QString idm = p.texte(QStringLiteral("idm"));
  const QString idsuc = p.texte(QStringLiteral("idsuc"));
  if (email.isEmpty() || idm.isEmpty() || idsuc.isEmpty())
    throw ErreurMeruva(QStringLiteral("Exception: Informations de session manquantes"));
  auto& db = DatabaseService::instance();
  Chiffres c;
  // The form offers "Mr.": the bare "M" alone would count every man it saves among the women.
  const Row m =
      db.rawQuery(QStringLiteral("SELECT COUNT(*) AS total, COALESCE(SUM(CASE WHEN lower(trim(civilite)) IN "
                                 "('m', 'mr', 'mr.') THEN 1 ELSE 0 END), 0) AS hommes FROM membres WHERE "
                                 "idm = ? AND idsuc = ? AND delete_status = 0"),
                  {idm, idsuc})
          .value(0);
  c.totalMembres = m.value(QStringLiteral("total")).toLongLong();
  c.hommes = m.value(QStringLiteral("hommes")).toLongLong();
  c.femmes = c.totalMembres - c.hommes;
  for (const Row& r : db.rawQuery(
           QStringLiteral("SELECT devise, SUM(montant) AS somme FROM operationsCoopec WHERE idm = ? AND "
                          "idsuc = ? AND delete_status = 0 AND date_operation = ? AND operation IN "
                          "('depot', 'retrait') GROUP BY devise"),
           {idm, idsuc, dateJour}))
    c.sommesParDevise.append(
        {r.value(QStringLiteral("devise")).toString(), r.value(QStringLiteral("somme")).toDouble()});
  return c;
}

DashboardCoopecScreen::DashboardCoopecScreen(QWidget* parent)
    : QWidget(parent), _dateJour(horloge::maintenant().date().toString(formatsDate::kJourStocke)) {
  setObjectName(QStringLiteral("DashboardCoopecScreen"));
  auto* racine = disposition::colonne(this, {}, 0);

  const BarreAccueil barre = barreAccueil::creer(this, racine,
                                                 {.titre = _nomEntreprise,
                                                  .nomSousTitre = QStringLiteral("sousTitre"),
                                                  .succursaleChangee = [this] { refresh(); },
                                                  .menuTouche = [this] { ouvrirMenu(); }});
  _titre = barre.titre;
  _boutonMenu = barre.menu;

  _corps = new QStackedWidget(this);
  pageAttente::ajouter(_corps, 40);

  auto* vueErreur = new QWidget(_corps);
  auto* le = new QVBoxLayout(vueErreur);
  le->addStretch(1);
  auto* icone = feuilleCoopec::libelleNomme(QStringLiteral("⚠"), QStringLiteral("iconeErreur"), vueErreur);
  icone->setProperty("role", "erreur");
  QFont fi = icone->font();
  fi.setPointSize(40);
  icone->setFont(fi);
  le->addWidget(icone, 0, Qt::AlignHCenter);
  _erreur = feuilleCoopec::libelleNomme(QString(), QStringLiteral("erreurAccueil"), vueErreur);
  _erreur->setWordWrap(true);
  _erreur->setAlignment(Qt::AlignCenter);
  le->addWidget(_erreur);
  auto* reessayer =
      bouton::simple(QStringLiteral("Réessayer"), vueErreur, "primaire", QStringLiteral("reessayer"));
  connect(reessayer, &QPushButton::clicked, this, &DashboardCoopecScreen::refresh);
  le->addWidget(reessayer, 0, Qt::AlignHCenter);
  le->addStretch(2);
  _corps->addWidget(vueErreur);

  auto* defile = defilement::zone(_corps);
  auto* contenu = surface::fond(defile, "transparent");
  auto* col = disposition::colonne(contenu, {16, 16, 16, 16}, 14);
  defile->setWidget(contenu);
  _corps->addWidget(defile);
  racine->addWidget(_corps, 1);

  QPointer<DashboardCoopecScreen> self(this);
  auto* membres = new CarteTouchable(
      [self] {
        if (self) Navigateur::de(self)->push(QStringLiteral("MembresCoopecScreen"));
      },
      contenu);
  membres->setObjectName(QStringLiteral("carteMembres"));
  auto* lm = disposition::colonne(membres, {18, 14, 18, 14});
  auto* tm = feuilleCoopec::libelleNomme(QStringLiteral("Nombre de membres"), QStringLiteral("titreMembres"),
                                         membres);
  tm->setProperty("role", "sous-titre");
  lm->addWidget(tm);
  _total = feuilleCoopec::libelleNomme(QStringLiteral("0"), QStringLiteral("totalMembres"), membres);
  QFont fg = _total->font();
  fg.setBold(true);
  fg.setPointSize(30);
  _total->setFont(fg);
  lm->addWidget(_total);
  auto* hf = new QHBoxLayout;
  _hommes = feuilleCoopec::libelleNomme(QString(), QStringLiteral("hommes"), membres);
  _femmes = feuilleCoopec::libelleNomme(QString(), QStringLiteral("femmes"), membres);
  hf->addWidget(_hommes, 1);
  hf->addWidget(_femmes, 1);
  lm->addLayout(hf);
  col->addWidget(membres);

  auto* operations = new CarteTouchable({}, contenu);
  operations->setObjectName(QStringLiteral("carteOperations"));
  auto* lo = disposition::colonne(operations, {18, 14, 18, 14}, 8);
  auto* to = feuilleCoopec::libelleNomme(QStringLiteral("Opérations du ") + _dateJour,
                                         QStringLiteral("titreOperations"), operations);
  to->setProperty("role", "sous-titre");
  lo->addWidget(to);
  _lignesDevises = disposition::colonne(6);
  lo->addLayout(_lignesDevises);
  _aucuneOperation = feuilleCoopec::libelleNomme(QStringLiteral("Aucune opération aujourd'hui"),
                                                 QStringLiteral("aucuneOperation"), operations);
  _aucuneOperation->setProperty("role", "discret");
  lo->addWidget(_aucuneOperation);
  col->addWidget(operations);

  _messageEnvoi = feuilleCoopec::libelleNomme(QString(), QStringLiteral("messageEnvoi"), contenu);
  _messageEnvoi->setWordWrap(true);
  col->addWidget(_messageEnvoi);
  col->addStretch(1);

  connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, this,
          &DashboardCoopecScreen::refresh);
  clavier::premierFocus(this, membres);

  lancerTache(DashboardEntryHook::run(this), QStringLiteral("Entrée du tableau de bord"));
  // Sends that failed earlier go again now.
  lancerTache(banqueCoop::alOuvertureAccueil(), dashboardCoopecScreen::kContexte);
  suiviReception::suivre(this, {QStringLiteral("membres"), QStringLiteral("operationsCoopec")},
                         [this] { refresh(); });
  refresh();
}

void DashboardCoopecScreen::loadEntreprise() {
  const PreferencesStore& p = PreferencesStore::instance();
  _nomEntreprise = p.texte(QStringLiteral("entreprise"));
  _role = p.texte(QStringLiteral("role"));
  _titre->setText(_nomEntreprise);
}

void DashboardCoopecScreen::refresh() {
  loadEntreprise();
  const int demande = ++_demande;
  _corps->setCurrentIndex(0);
  // The load runs once the pending view is shown; a newer request makes it void.
  QPointer<DashboardCoopecScreen> self(this);
  QMetaObject::invokeMethod(
      this,
      [self, demande] {
        if (self && demande == self->_demande) self->charger(demande);
      },
      Qt::QueuedConnection);
}

void DashboardCoopecScreen::charger(int demande) {
  ++_chargements;
  try {
    const Chiffres c = loadDashboardData(_dateJour);
    if (demande != _demande) return;
    afficher(c);
  } catch (const std::exception& e) {
    _erreur->setText(QStringLiteral("Erreur: ") + texteErreur(e));
    _corps->setCurrentIndex(1);
  }
  Q_EMIT chargementTermine();
}

void DashboardCoopecScreen::afficher(const Chiffres& c) {
  _total->setText(QString::number(c.totalMembres));
  _hommes->setText(QStringLiteral("Hommes: ") + QString::number(c.hommes));
  _femmes->setText(QStringLiteral("Femmes: ") + QString::number(c.femmes));
  while (QLayoutItem* item = _lignesDevises->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const auto& [devise, somme] : c.sommesParDevise) {
    auto* ligne = new QWidget;
    ligne->setObjectName(QStringLiteral("ligneDevise"));
    auto* h = disposition::ligne(ligne, {});
    h->addWidget(feuilleCoopec::libelleNomme(devise, QStringLiteral("devise"), ligne));
    h->addStretch(1);
    QLabel* montant =
        feuilleCoopec::libelleNomme(montants::formatFixe(somme), QStringLiteral("somme"), ligne);
    montant->setProperty("role", "succes");
    police::gras(montant);
    h->addWidget(montant);
    _lignesDevises->addWidget(ligne);
  }
  _aucuneOperation->setVisible(c.sommesParDevise.isEmpty());
  _corps->setCurrentIndex(2);
}

void DashboardCoopecScreen::setMessageEnvoi(const QString& texte) {
  if (_messageEnvoi) _messageEnvoi->setText(texte);
}

QMenu* DashboardCoopecScreen::ouvrirMenu() {
  loadEntreprise();
  return menuAccueil::ouvrir(
      this, _boutonMenu,
      {.nom = QStringLiteral("menuAccueilOuvert"),
       .entrees = dashboardCoopecScreen::entrees(),
       .admin = dashboardCoopecScreen::admin(_role),
       .cleDeconnexion = dashboardCoopecScreen::kDeconnexion},
      [this](const QString& cle) { lancerTache(onMenu(cle), dashboardCoopecScreen::kContexte); });
}

QCoro::Task<> DashboardCoopecScreen::onMenu(QString cle) {
  if (menuAccueil::commune(this, cle, {}, dashboardCoopecScreen::kDeconnexion)) co_return;
  QPointer<DashboardCoopecScreen> self(this);
  Navigateur* nav = Navigateur::de(this);
  if (cle == QStringLiteral("Produit Epargne")) {
    if (nav) nav->replace(Pages::creer(QStringLiteral("ProduitEpargneCoopecScreen")));
  } else if (cle == QStringLiteral("Produit Crédit")) {
    if (nav) nav->replace(Pages::creer(QStringLiteral("ProduitCreditCoopecScreen")));
  } else if (cle == QStringLiteral("Profil")) {
    dashboardCoopecScreen::pousser(nav, "ProfileScreen");
  } else if (cle == QStringLiteral("Exporter")) {
    dashboardCoopecScreen::pousser(nav, "SyncStatsScreen", {{QStringLiteral("initialTab"), 0}});
  } else if (cle == QStringLiteral("Rapport de Trésorerie")) {
    co_await banqueCoop::showRapportTresorerieModal(this);
  } else if (cle == QStringLiteral("Historique")) {
    AccueilBanqueCoop accueil{this,
                              [self](const QString& t) {
                                if (self) self->setMessageEnvoi(t);
                              },
                              [self]() -> QCoro::Task<> {
                                if (self) self->refresh();
                                co_return;
                              }};
    co_await banqueCoop::showHistoriqueModal(accueil);
  } else if (dashboardCoopecScreen::admin(_role) && cle == QStringLiteral("Succursales")) {
    dashboardCoopecScreen::pousser(nav, "SuccursalPage");
  } else if (dashboardCoopecScreen::admin(_role) && cle == QStringLiteral("Travailleurs")) {
    dashboardCoopecScreen::pousser(nav, "GestionPersonnel");
  } else if (dashboardCoopecScreen::admin(_role) && cle == QStringLiteral("Transactions Mobile Money")) {
    dashboardCoopecScreen::pousser(nav, "TransactionMobileMoneyScreen");
  } else if (cle == QStringLiteral("Fichiers Sauvegardés")) {
    dashboardCoopecScreen::pousser(nav, "MesFichiers");
  } else if (cle == QStringLiteral("Télécharger")) {
    co_await checkAndDownloadLogo();
  } else if (cle == QStringLiteral("Annonces")) {
    dashboardCoopecScreen::pousser(nav, "AnnoncesScreen");
  }
}

QCoro::Task<> DashboardCoopecScreen::checkAndDownloadLogo() {
  QPointer<DashboardCoopecScreen> self(this);
  const QString adresse = PreferencesStore::instance().texte(QStringLiteral("logo")).trimmed();
  if (adresse.isEmpty()) {
    Q_EMIT logoTermine();
    co_return;
  }
  const TelechargementLogo t = co_await telechargerLogo(adresse);
  const QString erreur = t.echec();
  if (!erreur.isEmpty()) qInfo().noquote() << QStringLiteral("Erreur checkAndDownloadLogo: ") + erreur;
  if (!self) co_return;
  if (self->isVisible()) {
    if (erreur.isEmpty())
      BarreMessage::montrer(this, QStringLiteral("Logo mis à jour avec succès"), 4000, theme::kVertSucces);
    else
      BarreMessage::montrer(this, QStringLiteral("Erreur: ") + erreur, 4000, theme::kRougeErreur);
  }
  Q_EMIT logoTermine();
}
