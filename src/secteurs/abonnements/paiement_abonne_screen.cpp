#include "secteurs/abonnements/paiement_abonne_screen.h"

#include <qcoro/qcorofuture.h>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "core/categories_produits.h"
#include "core/chemins.h"
#include "core/copie_travail.h"
#include "core/database_service.h"
#include "core/entete_entreprise.h"
#include "core/envoi_manuel.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/taches.h"
#include "impression/blocs_recu_pdf.h"
#include "secteurs/abonnements/feuille_collecte_pdf.h"
#include "secteurs/abonnements/registre_abonnements.h"
#include "sync/fusion_recue.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/bouton_ajouter.h"
#include "ui/cadre_registre.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"

namespace paiementAbonneScreen {
namespace {
const QString kTache = QStringLiteral("Prestations des abonnés");
constexpr int kDuree = 4000;
constexpr int kDelaiExport = 30000;
const QStringList kColonnes{"description", "prix",         "qte",       "date_operation", "iu_formule",
                            "formule",     "iu_client",    "client",    "mode",           "user",
                            "id_user",     "date_retrait", "categorie", "etat",           "status"};

// A known iu of the firm and branch takes the server's copy unless it still waits to be sent; any other
// is added.
void fusionner(Executor& ex, const QString& idm, const QString& idSuc, const QJsonArray& recues,
               std::optional<quint64> depuis) {
  FusionRecue fusion(ex, QStringLiteral("prestations_abonnes"),
                     {QStringLiteral("idm"), QStringLiteral("id_suc"), QStringLiteral("iu")}, depuis);
  for (const QJsonValue& v : recues) {
    if (!v.isObject()) throw ErreurMeruva(QStringLiteral("prestation illisible"));
    const QJsonObject o = v.toObject();
    const QString iu = o.value(QStringLiteral("iu")).toVariant().toString();
    Row valeurs;
    for (const QString& c : kColonnes) valeurs.insert(c, o.value(c).toVariant());
    fusion.ecrire({idm, idSuc, iu}, valeurs);
  }
}

// Built outside the coroutines: GCC 12 mishandles brace lists in a coroutine body.
Row article(const QString& description, double qte, const QDateTime& t, const QString& iuClient,
            const QString& formule, const QString& client, const QString& dateRetrait, const QString& idm,
            const QString& idSuc, const QString& categorie) {
  return {{QStringLiteral("description"), description},
          {QStringLiteral("qte"), qte},
          {QStringLiteral("date_operation"), t.toString(formatsDate::kJourStocke)},
          {QStringLiteral("iu_client"), iuClient},
          {QStringLiteral("iu_formule"), QStringLiteral("FS") + t.toString(formatsDate::kHorodatage)},
          {QStringLiteral("formule"), formule},
          {QStringLiteral("client"), client},
          {QStringLiteral("user"), preference::texte(QStringLiteral("nom"))},
          {QStringLiteral("id_user"), preference::texte(QStringLiteral("email"))},
          {QStringLiteral("date_retrait"), dateRetrait},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("id_suc"), idSuc},
          {QStringLiteral("mode"), QStringLiteral("en cours")},
          // Two devices may record in the same millisecond: the random tail keeps the key apart.
          {QStringLiteral("iu"), QString::number(horloge::epochMs()) + queueIu()},
          {QStringLiteral("categorie"), categorie},
          {QStringLiteral("status"), QStringLiteral("0")},
          {QStringLiteral("etat"), QStringLiteral("no")}};
}

Row ligneClient(const QString& dateRetrait, const QString& ticket) {
  return {{QStringLiteral("date_retrait"), dateRetrait},
          {QStringLiteral("status_commande"), QStringLiteral("encours")},
          {QStringLiteral("numero_ticket"), ticket}};
}

QTableWidgetItem* cellule(const QString& texte, bool gras = false) {
  auto* c = new QTableWidgetItem(texte);
  c->setFlags(Qt::ItemIsEnabled);
  if (gras) {
    police::gras(c);
  }
  return c;
}
registreAbonnements::Import import(PaiementAbonneScreen* ecran) {
  registreAbonnements::Import i;
  i.cleSuccursale = QStringLiteral("id_suc");
  i.liste = QStringLiteral("prestations");
  i.aucun = QStringLiteral("Aucune donnée");
  i.fusionner = paiementAbonneScreen::fusionner;
  i.recharger = [ecran] { return ecran->_loadDatesOperations(); };
  return i;
}
}  // namespace
}  // namespace paiementAbonneScreen

PaiementAbonneScreen::PaiementAbonneScreen(QString client, QString iuClient, QString formule, QWidget* parent)
    : QWidget(parent),
      _client(std::move(client)),
      _iuClient(std::move(iuClient)),
      _formule(std::move(formule)) {
  setObjectName(QStringLiteral("PaiementAbonneScreen"));
  setAutoFillBackground(true);
  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(registreAbonnements::barre(
      this, QStringLiteral("Prestation Abonné"), QSize(35, 35), _client, QStringLiteral("nomClient"), nullptr,
      QStringLiteral("menuPrestations"), QStringLiteral("Prestations"),
      [this] { lancerTache(synchroniserPrestationsAbonnes(), paiementAbonneScreen::kTache); },
      [this] { lancerTache(envoiPrestationsAbonnes(), paiementAbonneScreen::kTache); }));

  const cadreRegistre::Liste liste = registreAbonnements::liste(
      this, QStringLiteral("aucunePrestation"), QStringLiteral("Aucune prestation enregistrée"));
  _pile = liste.pile;
  _cartes = liste.cartes;
  _vide = liste.vide;
  racine->addWidget(_pile, 1);
  auto* ajouter = creerBoutonAjouter(this, QStringLiteral("Article"));
  ajouter->setObjectName(QStringLiteral("ajouterPrestation"));
  connect(ajouter, &QPushButton::clicked, this, [this] { _showAddPrestationModal(); });
  _ajouter = ajouter;
  clavier::premierFocus(this, ajouter);
  clavier::actionPrincipale(this, ajouter);
  dessiner();
  lancerTache(initialiser(), paiementAbonneScreen::kTache);
  lancerTache(chargerLogoEntreprise(), paiementAbonneScreen::kTache);
  // Another device's articles come with a reception.
  suiviReception::suivre(this, {QStringLiteral("prestations_abonnes")},
                         [this] { lancerTache(_loadDatesOperations(), paiementAbonneScreen::kTache); });
}

QWidget* PaiementAbonneScreen::depuisArguments(const QVariantMap& args) {
  return new PaiementAbonneScreen(args.value(QStringLiteral("nomClient")).toString(),
                                  args.value(QStringLiteral("iuClient")).toString(),
                                  args.value(QStringLiteral("formule")).toString());
}

void PaiementAbonneScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  cadreRegistre::placerAjouter(qobject_cast<QPushButton*>(_ajouter), this);
}

double PaiementAbonneScreen::lireQuantite(const QString& texte) {
  QString t = texte.trimmed();
  t.remove(QLatin1Char(' '));
  return lecteurNombre::lire(t).value_or(0);
}

PaiementAbonneScreen::Tableau PaiementAbonneScreen::tableau(const Rows& lignes) {
  Tableau t;
  for (const Row& r : lignes) {
    const QVariant c = r.value(QStringLiteral("categorie"));
    if (c.isNull()) continue;
    qsizetype i = t.categories.indexOf(c.toString());
    if (i < 0) {
      t.categories << c.toString();
      t.totaux << 0.0;
      i = t.categories.size() - 1;
    }
    t.totaux[i] += r.value(QStringLiteral("qte")).toDouble();
  }
  return t;
}

QCoro::Task<> PaiementAbonneScreen::initialiser() {
  QPointer<PaiementAbonneScreen> self(this);
  _idm = preference::texte(QStringLiteral("idm"));
  _idSuc = preference::texte(QStringLiteral("idsuc"));
  try {
    co_await _loadDatesOperations();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur lors de l'initialisation: ") + texteErreur(e);
  }
  if (!self) co_return;
  _chargement = false;
  dessiner();
  Q_EMIT charge();
}

QCoro::Task<> PaiementAbonneScreen::_loadDatesOperations() {
  QPointer<PaiementAbonneScreen> self(this);
  const quint64 demande = ++_demande;
  Executor* db = co_await DatabaseService::instance().database();
  const Rows g =
      db->rawQuery(QStringLiteral("SELECT date_operation, user, COUNT(*) AS count FROM prestations_abonnes "
                                  "WHERE idm = ? AND id_suc = ? AND iu_client = ? AND status = '0' "
                                  "GROUP BY date_operation, user ORDER BY date_operation DESC"),
                   {_idm, _idSuc, _iuClient});
  if (!self || demande != _demande) co_return;  // a later load shows its own answer
  _groupes = g;
  dessiner();
}

void PaiementAbonneScreen::dessiner() {
  cadreRegistre::vider(_cartes);
  for (const Row& g : std::as_const(_groupes)) {
    const QString date = g.value(QStringLiteral("date_operation")).toString();
    const QString user = g.value(QStringLiteral("user")).toString();
    const int count = g.value(QStringLiteral("count")).toInt();
    auto* c = carte::cadre(nullptr, QStringLiteral("groupe_") + date);
    auto* lc = disposition::colonne(c, {14, 10, 10, 10});
    auto* haut = new QHBoxLayout;
    auto* d = libelle::simple(date, c);
    police::gras(d);
    haut->addWidget(d, 1);
    auto* detail = bouton::simple(QStringLiteral("Détail"), c, "discret", QStringLiteral("detailGroupe"));
    haut->addWidget(detail);
    lc->addLayout(haut);
    auto* u = libelle::simple(user, c, "discret");
    u->setObjectName(QStringLiteral("userGroupe"));
    lc->addWidget(u);
    auto* n = libelle::simple(QString::number(count) + QStringLiteral(" article(s)"), c);
    n->setObjectName(QStringLiteral("countGroupe"));
    lc->addWidget(n);
    connect(detail, &QPushButton::clicked, this,
            [this, date, user, count] { _showDetailsBottomSheet(date, user, count); });
    _cartes->addWidget(c);
  }
  _vide->setVisible(_groupes.isEmpty());
  _pile->setCurrentIndex(_chargement ? 0 : 1);
}

void PaiementAbonneScreen::_showAddPrestationModal() {
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("formulairePrestation"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setModal(true);
  d->setWindowTitle(QStringLiteral("Nouvel article"));
  d->setMinimumWidth(420);
  auto* l = new QVBoxLayout(d);
  auto champ = [d, l](const QString& libelle, const char* nom) {
    l->addWidget(libelle::simple(libelle, d));
    auto* c = new QLineEdit(d);
    c->setObjectName(QString::fromLatin1(nom));
    c->setAccessibleName(libelle);
    l->addWidget(c);
    return c;
  };
  QLineEdit* desc = champ(QStringLiteral("Description / Article"), "description");
  QLineEdit* qte = champ(QStringLiteral("Quantité / Nombre"), "quantite");
  qte->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  QLineEdit* cat = champ(QStringLiteral("Catégorie"), "categorie");
  cat->setReadOnly(true);
  cat->setText(_categorie);
  auto* choisirCat = cat->addAction(QIcon(), QLineEdit::TrailingPosition);
  choisirCat->setText(QStringLiteral("▾"));
  QLineEdit* retrait = champ(QStringLiteral("Date de retrait"), "dateRetrait");
  retrait->setReadOnly(true);
  auto* choisirDate = bouton::simple(QStringLiteral("📅  Choisir la date de retrait"), d, "discret",
                                     QStringLiteral("choisirDateRetrait"));
  l->addWidget(choisirDate);
  auto* categories = bouton::simple(QStringLiteral("Choisir une catégorie"), d, "discret",
                                    QStringLiteral("choisirCategorie"));
  l->insertWidget(l->indexOf(cat) + 1, categories);
  auto* ok =
      bouton::simple(QStringLiteral("Enregistrer"), d, "primaire", QStringLiteral("enregistrerPrestation"));
  l->addWidget(ok);
  connect(categories, &QPushButton::clicked, this,
          [this, d] { lancerTache(_showCategoriesModal(d), paiementAbonneScreen::kTache); });
  connect(choisirDate, &QPushButton::clicked, this, [d, retrait] {
    lancerTache(
        [](QPointer<QDialog> dd, QPointer<QLineEdit> champ) -> QCoro::Task<> {
          const QDate auj = horloge::maintenant().date();
          const std::optional<QDate> j = co_await dialogueDate::choisir(dd, QStringLiteral("Date de retrait"),
                                                                        auj, auj, QDate(2100, 1, 1));
          if (j && champ) champ->setText(j->toString(formatsDate::kJourStocke));
        }(d, retrait),
        paiementAbonneScreen::kTache);
  });
  connect(ok, &QPushButton::clicked, this, [this, d, desc, qte, retrait, ok] {
    if (desc->text().isEmpty() || qte->text().isEmpty() || retrait->text().isEmpty()) {
      Avis::erreur(QStringLiteral("Veuillez remplir tous les champs"), paiementAbonneScreen::kDuree,
                   window());
      return;
    }
    ok->setEnabled(false);
    lancerTache(
        [](PaiementAbonneScreen* s, QPointer<QDialog> dd, QString date, QString texte,
           double q) -> QCoro::Task<> {
          co_await s->_addPrestation(date, texte, q);
          if (dd) dd->accept();
        }(this, d, retrait->text(), desc->text(), lireQuantite(qte->text())),
        paiementAbonneScreen::kTache);
  });
  d->open();
  desc->setFocus();
}

QCoro::Task<> PaiementAbonneScreen::_showCategoriesModal(QWidget* formulaire) {
  QPointer<PaiementAbonneScreen> self(this);
  QPointer<QWidget> form(formulaire);
  QStringList noms;
  try {
    co_await DatabaseService::instance().database();
    noms = categoriesProduits::noms(_idm);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Catégories : ") + texteErreur(e);
  }
  if (!self || !form) co_return;
  auto* d = new QDialog(form);
  d->setObjectName(QStringLiteral("choixCategorie"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setWindowTitle(QStringLiteral("Sélectionnez une catégorie"));
  auto* l = new QVBoxLayout(d);
  l->addWidget(libelle::simple(QStringLiteral("Sélectionnez une catégorie"), d, "titre"));
  auto* liste = new QListWidget(d);
  liste->setObjectName(QStringLiteral("listeCategories"));
  liste->addItems(noms);
  l->addWidget(liste);
  connect(liste, &QListWidget::itemClicked, this, [this, d, form](QListWidgetItem* it) {
    _categorie = it->text();
    if (form)
      if (auto* c = form->findChild<QLineEdit*>(QStringLiteral("categorie"))) c->setText(_categorie);
    d->accept();
  });
  d->open();
}

QCoro::Task<bool> PaiementAbonneScreen::_addPrestation(QString dateRetrait, QString description, double qte) {
  QPointer<PaiementAbonneScreen> self(this);
  const QDateTime t = horloge::maintenant();
  const Row article = paiementAbonneScreen::article(description, qte, t, _iuClient, _formule, _client,
                                                    dateRetrait, _idm, _idSuc, _categorie);
  const Row client =
      paiementAbonneScreen::ligneClient(dateRetrait, article.value(QStringLiteral("iu_formule")).toString());
  try {
    co_await DatabaseService::instance().database();
    // The article and the client's order state together, or neither.
    DatabaseService::instance().transaction([&](Executor& ex) {
      ex.insert(QStringLiteral("prestations_abonnes"), article, Conflit::Replace);
      const proprietaires::Portee portee(proprietaires::Proprietaire::abonnements);
      ex.update(QStringLiteral("clients"), client, QStringLiteral("iu = ?"), {_iuClient});
    });
    if (!self) co_return true;
    Avis::succes(QStringLiteral("Prestation ajoutée avec succès"), paiementAbonneScreen::kDuree, window());
    co_await _loadDatesOperations();
  } catch (const std::exception& e) {
    if (self)
      Avis::erreur(QStringLiteral("Erreur lors de l'ajout: ") + texteErreur(e), paiementAbonneScreen::kDuree,
                   window());
    co_return false;
  }
  co_return true;
}

QCoro::Task<Rows> PaiementAbonneScreen::_getDetailsForDate(QString date) {
  Executor* db = co_await DatabaseService::instance().database();
  co_return db->rawQuery(
      QStringLiteral(
          "SELECT id, description, qte, categorie FROM prestations_abonnes WHERE date_operation = ? "
          "AND iu_client = ? AND idm = ? AND id_suc = ? AND status = '0' ORDER BY id DESC"),
      {date, _iuClient, _idm, _idSuc});
}

void PaiementAbonneScreen::_showDetailsBottomSheet(const QString& date, const QString& user, int count) {
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("detailsPrestations"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setModal(true);
  d->setWindowTitle(QStringLiteral("Détails pour le ") + date);
  d->resize(std::max(520, window()->width() - 80), std::max(360, window()->height() * 8 / 10));
  auto* l = new QVBoxLayout(d);
  l->addWidget(new QLabel(QStringLiteral("Chargement…"), d));
  d->open();
  lancerTache(remplirDetails(d, date, user, count), paiementAbonneScreen::kTache);
}

QCoro::Task<> PaiementAbonneScreen::remplirDetails(QDialog* dialogue, QString date, QString user, int count) {
  QPointer<PaiementAbonneScreen> self(this);
  QPointer<QDialog> d(dialogue);
  Rows lignes;
  try {
    lignes = co_await _getDetailsForDate(date);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Détails : ") + texteErreur(e);
  }
  if (!self || !d) co_return;
  QLayout* l = d->layout();
  while (QLayoutItem* it = l->takeAt(0)) {
    delete it->widget();
    delete it;
  }
  auto* v = qobject_cast<QVBoxLayout*>(l);
  if (lignes.isEmpty()) {
    v->addWidget(libelle::simple(QStringLiteral("Aucune donnée disponible"), d, "discret"), 0,
                 Qt::AlignCenter);
    Q_EMIT detailsAffiches();
    co_return;
  }
  auto* titre = libelle::simple(QStringLiteral("Détails pour le ") + date, d, "titre");
  titre->setObjectName(QStringLiteral("titreDetails"));
  v->addWidget(titre);
  auto* entete = libelle::simple(QStringLiteral("Utilisateur: ") + user + QStringLiteral(" | Total: ") +
                                     QString::number(count) + QStringLiteral(" opérations"),
                                 d);
  entete->setObjectName(QStringLiteral("enteteDetails"));
  v->addWidget(entete);
  const Tableau t = tableau(lignes);
  auto* table = new QTableWidget(int(lignes.size()) + 1, int(t.categories.size()) + 3, d);
  table->setObjectName(QStringLiteral("tableDetails"));
  QStringList titres{QStringLiteral("N°"), QStringLiteral("Description")};
  titres << t.categories << QStringLiteral("Action");
  table->setHorizontalHeaderLabels(titres);
  table->verticalHeader()->hide();
  const int action = int(t.categories.size()) + 2;
  for (int i = 0; i < lignes.size(); ++i) {
    const Row& r = lignes[i];
    table->setItem(i, 0, paiementAbonneScreen::cellule(QString::number(i + 1)));
    table->setItem(i, 1, paiementAbonneScreen::cellule(r.value(QStringLiteral("description")).toString()));
    const QVariant c = r.value(QStringLiteral("categorie"));
    for (int k = 0; k < t.categories.size(); ++k)
      table->setItem(i, 2 + k,
                     paiementAbonneScreen::cellule(
                         !c.isNull() && c.toString() == t.categories[k]
                             ? montants::formatSimple(r.value(QStringLiteral("qte")).toDouble())
                             : QString()));
    auto* suppr = bouton::outil(QStringLiteral("🗑"), QStringLiteral("Désactiver"), table,
                                QStringLiteral("desactiverPrestation"));
    suppr->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    table->setCellWidget(i, action, suppr);
    const qint64 id = r.value(QStringLiteral("id")).toLongLong();
    connect(suppr, &QToolButton::clicked, this, [this, id, date, user, count] {
      lancerTache(_deletePrestation(id, date, user, count), paiementAbonneScreen::kTache);
    });
  }
  const int tot = int(lignes.size());
  table->setItem(tot, 0, paiementAbonneScreen::cellule(QStringLiteral("Total"), true));
  table->setItem(tot, 1, paiementAbonneScreen::cellule(QString()));
  for (int k = 0; k < t.categories.size(); ++k)
    table->setItem(tot, 2 + k, paiementAbonneScreen::cellule(montants::formatFixe(t.totaux[k], 2), true));
  table->setItem(tot, action, paiementAbonneScreen::cellule(QString()));
  table->resizeColumnsToContents();
  table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  v->addWidget(table, 1);
  v->addSpacing(20);
  auto* imprimer =
      bouton::simple(QStringLiteral("Imprimer"), d, "primaire", QStringLiteral("imprimerDetails"));
  v->addWidget(imprimer);
  connect(imprimer, &QPushButton::clicked, this, [this, date, user, count, lignes] {
    lancerTache(
        [](PaiementAbonneScreen* s, QString dt, QString u, int n, Rows r) -> QCoro::Task<> {
          QPointer<PaiementAbonneScreen> self(s);
          try {
            const bool fait = co_await s->_generatePdf(dt, u, n, r);
            if (self && fait)
              Avis::succes(QStringLiteral("PDF généré avec succès"), paiementAbonneScreen::kDuree,
                           self->window());
          } catch (const std::exception& e) {
            if (self)
              Avis::erreur(QStringLiteral("Erreur lors de la génération du PDF: ") + texteErreur(e),
                           paiementAbonneScreen::kDuree, self->window());
          }
        }(this, date, user, count, lignes),
        paiementAbonneScreen::kTache);
  });
  Q_EMIT detailsAffiches();
}

QCoro::Task<> PaiementAbonneScreen::_deletePrestation(qint64 id, QString date, QString user, int count) {
  QPointer<PaiementAbonneScreen> self(this);
  bool fait = false;
  if (preference::texte(QStringLiteral("role")) == QLatin1String("User")) {
    Avis::erreur(QStringLiteral("Vous n'êtes pas autorisé à effectuer cette action"),
                 paiementAbonneScreen::kDuree, window());
  } else {
    try {
      Executor* db = co_await DatabaseService::instance().database();
      db->update(QStringLiteral("prestations_abonnes"), {{QStringLiteral("status"), QStringLiteral("1")}},
                 QStringLiteral("id = ?"), {id});
      fait = true;
      if (self)
        Avis::succes(QStringLiteral("Prestation désactivée avec succès"), paiementAbonneScreen::kDuree,
                     window());
    } catch (const std::exception& e) {
      if (self)
        Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), paiementAbonneScreen::kDuree, window());
    }
  }
  if (!self) co_return;
  for (QDialog* d : window()->findChildren<QDialog*>(QStringLiteral("detailsPrestations")))
    if (d->isVisible()) d->close();
  if (fait) co_await _loadDatesOperations();
  if (!self) co_return;
  _showDetailsBottomSheet(date, user, fait ? count - 1 : count);
}

void PaiementAbonneScreen::setChargement(bool oui) {
  _chargement = oui;
  dessiner();
}

QCoro::Task<> PaiementAbonneScreen::envoiPrestationsAbonnes() {
  QPointer<PaiementAbonneScreen> self(this);
  const QString idm = preference::texte(QStringLiteral("idm"));
  const QString idSuc = preference::texte(QStringLiteral("idsuc"));
  setChargement(true);
  try {
    Executor* db = co_await DatabaseService::instance().database();
    const LignesBrutes l = db->rawQueryListes(
        QStringLiteral(
            "SELECT * FROM prestations_abonnes WHERE idm = ? AND id_suc = ? AND etat = 'no' ORDER BY id"),
        {idm, idSuc});
    if (l.lignes.isEmpty())
      throw ErreurMeruva(QStringLiteral("Exception: Aucune prestation à synchroniser !"));
    const QString json =
        QString::fromUtf8(envoiManuel::tableauJson(l.colonnes, l.lignes, 0, l.lignes.size()));
    ChampsFormulaire champs{{QStringLiteral("prestations"), json},
                            {QStringLiteral("idm"), idm},
                            {QStringLiteral("id_suc"), idSuc}};
    const QJsonObject reponse = co_await registreAbonnements::envoyer(
        QStringLiteral("/meruva/mob/sync_prestations.php"), champs, paiementAbonneScreen::kDelaiExport);
    if (!self) co_return;
    if (reponse.value(QStringLiteral("status")).toString() == QLatin1String("success"))
      Avis::succes(
          QString::number(l.lignes.size()) + QStringLiteral(" prestations synchronisées avec succès"), 2000,
          window());
    else
      Avis::info(reponse.value(QStringLiteral("message")).toString(), paiementAbonneScreen::kDuree, window());
  } catch (const std::exception& e) {
    if (self) Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), 2000, window());
  }
  if (!self) co_return;
  setChargement(false);
}

QCoro::Task<> PaiementAbonneScreen::synchroniserPrestationsAbonnes() {
  QPointer<PaiementAbonneScreen> self(this);
  setChargement(true);
  co_await registreAbonnements::importer(this, paiementAbonneScreen::import(this));
  if (!self) co_return;
  setChargement(false);
}

QCoro::Task<> PaiementAbonneScreen::chargerLogoEntreprise() {
  QPointer<PaiementAbonneScreen> self(this);
  const QString mention = preference::texte(QStringLiteral("mention_proforma"));
  // Read off the interface thread: the documents folder may sit on slow storage.
  const QByteArray logo = co_await QtConcurrent::run(&blocsRecu::logoDocuments);
  if (!self) co_return;
  _mentionProforma = mention;
  _logo = logo;
}

QCoro::Task<bool> PaiementAbonneScreen::_generatePdf(QString date, QString user, int count, Rows lignes) {
  QPointer<PaiementAbonneScreen> self(this);
  EntreesFeuilleCollecte e;
  e.date = date;
  e.user = user;
  e.count = count;
  e.client = _client;
  e.lignes = lignes;
  const Tableau t = tableau(lignes);
  e.categories = t.categories;
  e.totaux = t.totaux;
  const EnteteEntreprise firme = EnteteEntreprise::lire();
  e.succursale = firme.succursale;
  e.adresse = firme.adresse;
  e.telephone = firme.telephone;
  e.livreur = firme.nom;
  e.mention = _mentionProforma;
  e.logo = _logo;
  const QString chemin =
      copieTravail::ecrire(feuilleCollecte::produire(e), QStringLiteral("fiche_prestation"));
  if (chemin.isEmpty()) throw ErreurMeruva(copieTravail::texteEchec());
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("dialogueFicheCollecte"));
  d->setWindowTitle(QStringLiteral("Fiche de prestation générée"));
  d->setMinimumWidth(380);
  auto* l = new QVBoxLayout(d);
  l->addWidget(libelle::simple(QStringLiteral("Fiche de prestation générée"), d, "titre"));
  l->addWidget(libelle::simple(QStringLiteral("Choisissez une action pour ce fichier"), d));
  QString action;
  for (const auto& [texte, nom] :
       {std::pair{"Partager", "fichePartager"}, std::pair{"Afficher", "ficheAfficher"},
        std::pair{"Sauvegarder", "ficheSauvegarder"}}) {
    auto* b = bouton::simple(QString::fromUtf8(texte), d, "secondaire", QString::fromLatin1(nom));
    l->addWidget(b);
    connect(b, &QPushButton::clicked, d, [d, &action, texte] {
      action = QString::fromUtf8(texte);
      d->accept();
    });
  }
  QPointer<QDialog> garde(d);
  co_await dialogueDate::attendre(d);
  if (garde) garde->deleteLater();
  if (!self) co_return false;
  auto* nav = Navigateur::de(this);
  if (action == QLatin1String("Partager")) {
    // Reported, not followed by the success message.
    if (!partage::partager({chemin, QStringLiteral("Fiche_de_prestation"), QString()}))
      throw ErreurMeruva(QStringLiteral("Le partage n'a pas pu s'ouvrir."));
  } else if (action == QLatin1String("Afficher")) {
    if (nav) nav->push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), chemin}});
  } else if (action == QLatin1String("Sauvegarder")) {
    // A desktop asks for no storage permission: the folder being out of reach stands for a refusal.
    const QString dossier = chemins::dossierDocuments(QStringLiteral("Quovane"));
    const QString copie = dossier.isEmpty()
                              ? QString()
                              : QDir(dossier).filePath(QStringLiteral("fiche_prestation_") +
                                                       horloge::maintenant().toString(formatsDate::kFichier) +
                                                       QStringLiteral(".pdf"));
    if (copie.isEmpty()) {
      Avis::erreur(QStringLiteral("Permission de stockage refusée"), paiementAbonneScreen::kDuree, window());
      co_return false;
    }
    if (QFile::exists(copie)) QFile::remove(copie);
    if (!QFile::copy(chemin, copie)) throw ErreurMeruva(QStringLiteral("copie impossible : ") + copie);
    if (nav) nav->push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), copie}});
  }
  co_return true;
}
