#include "stock/historique_entrees.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "stock/ecran_stock_commun.h"
#include "stock/historique_entrees_service.h"
#include "stock/mouvement_stock.h"
#include "stock/suppression_mouvement.h"
#include "succursales/succursale_picker.h"
#include "sync/envoi_manuel.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/icone_theme.h"
#include "ui/voile.h"

namespace {

// A card that the Delete key "swipes" away, as a finger would on a phone.
class CarteHE : public QFrame {
 public:
  CarteHE(std::function<void()> glisser, QWidget* parent) : QFrame(parent), _glisser(std::move(glisser)) {
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Delete) return _glisser();
    QFrame::keyPressEvent(e);
  }

 private:
  std::function<void()> _glisser;
};

const QList<QPair<QString, QString>>& pucesHE() {
  static const QList<QPair<QString, QString>> p{{QStringLiteral("today"), QStringLiteral("Aujourd'hui")},
                                                {QStringLiteral("week"), QStringLiteral("Semaine")},
                                                {QStringLiteral("month"), QStringLiteral("Mois")},
                                                {QStringLiteral("year"), QStringLiteral("Année")}};
  return p;
}

// The details' lines: label, then column.
const QList<QPair<const char*, const char*>>& lignesDetailsHE() {
  static const QList<QPair<const char*, const char*>> lignes{{"ID", "id"},
                                                             {"Produit", "produit"},
                                                             {"ID Produit", "id_produit"},
                                                             {"Opération", "operation"},
                                                             {"Quantité", "qte"},
                                                             {"Prix d'achat", "pa"},
                                                             {"Prix de vente", "pv"},
                                                             {"Code barre", "barcode"},
                                                             {"Date opération", "date_operation"},
                                                             {"Utilisateur", "user"},
                                                             {"Destination", "destination"},
                                                             {"Statut", "status"},
                                                             {"ID Utilisateur", "id_user"},
                                                             {"IDM", "idm"},
                                                             {"Numéro", "num"},
                                                             {"IU", "iu"},
                                                             {"ID Succursale", "id_suc"},
                                                             {"État", "etat"},
                                                             {"Fournisseur", "fournisseur"},
                                                             {"Numéro Facture", "numero_facture"},
                                                             {"Date Expiration", "date_expiration"},
                                                             {"Numéro Lot", "numero_lot"},
                                                             {"Type", "type_entree"},
                                                             {"Qte gros", "qte_gros"},
                                                             {"Qte détail", "qte_detail"},
                                                             {"Nbre dans contenant", "qte_par_gros"},
                                                             {"Utilisateur Suppression", "delete_user"},
                                                             {"Heure Suppression", "delete_time"}};
  return lignes;
}
}  // namespace

HistoriqueEntrees::HistoriqueEntrees(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("HistoriqueEntrees"));
  // _initializeDates: the whole current month.
  const QDate auj = horloge::maintenant().date();
  _debut = QDate(auj.year(), auj.month(), 1);
  _fin = _debut.addMonths(1).addDays(-1);
  _loadSettings();

  auto* racine = new QVBoxLayout(this);
  racine->setContentsMargins(0, 0, 0, 0);
  racine->setSpacing(0);
  QHBoxLayout* actions = nullptr;
  racine->addWidget(ecranStock::barreTitre(this, QStringLiteral("Historique des Entrées / Sorties"),
                                           QStringLiteral(" "), &actions));
  _sousTitre = findChild<QLabel*>(QStringLiteral("sousTitre"));
  if (_role == QLatin1String("Admin")) {
    auto* magasin = new QToolButton(this);
    magasin->setObjectName(QStringLiteral("choisirSuccursale"));
    magasin->setProperty("role", "icone");
    magasin->setText(QStringLiteral("🏪"));
    magasin->setToolTip(QStringLiteral("Choisir une succursale"));
    connect(magasin, &QToolButton::clicked, this,
            [this] { lancerTache(_chooseSuccursale(), QStringLiteral("succursale de l'historique")); });
    actions->addWidget(magasin);
  }
  auto* calendrier = new QToolButton(this);
  calendrier->setObjectName(QStringLiteral("choisirPeriode"));
  calendrier->setProperty("role", "icone");
  calendrier->setText(QStringLiteral("📅"));
  calendrier->setToolTip(QStringLiteral("Sélectionner la période"));
  connect(calendrier, &QToolButton::clicked, this,
          [this] { lancerTache(choisirPeriode(), QStringLiteral("période de l'historique")); });
  actions->addWidget(calendrier);

  auto* corps = new QVBoxLayout;
  corps->setContentsMargins(12, 10, 12, 0);
  corps->setSpacing(8);
  _champRecherche = new QLineEdit(this);
  _champRecherche->setObjectName(QStringLiteral("recherche"));
  _champRecherche->setPlaceholderText(QStringLiteral("Rechercher par produit, date ou barcode"));
  _champRecherche->setClearButtonEnabled(true);
  _champRecherche->addAction(iconeTheme([](QPainter& p, const QSizeF& t, const QColor& c) {
                               const double r = t.width() * 0.3;
                               p.setRenderHint(QPainter::Antialiasing);
                               p.setPen(QPen(c, 1.6));
                               p.drawEllipse(QPointF(t.width() * 0.42, t.height() * 0.42), r, r);
                               p.drawLine(QPointF(t.width() * 0.64, t.height() * 0.64),
                                          QPointF(t.width() * 0.88, t.height() * 0.88));
                             }),
                             QLineEdit::LeadingPosition);
  connect(_champRecherche, &QLineEdit::textChanged, this, [this](const QString& t) {
    _recherche = t.toLower();
    _filterEntrees();
  });
  corps->addWidget(_champRecherche);

  auto* rangee = new QWidget(this);
  rangee->setFixedHeight(40);
  auto* rl = new QHBoxLayout(rangee);
  rl->setContentsMargins(0, 0, 0, 0);
  rl->setSpacing(6);
  for (const auto& [cle, libelle] : pucesHE()) {
    auto* b = new QPushButton(libelle, rangee);
    b->setObjectName(QStringLiteral("puce_") + cle);
    b->setProperty("role", "puce");
    b->setCheckable(true);
    connect(b, &QPushButton::clicked, this, [this, c = cle] { _applyQuick(c); });
    rl->addWidget(b);
    _puces.insert(cle, b);
  }
  rl->addStretch();
  _choixDevise = new QComboBox(rangee);
  _choixDevise->setObjectName(QStringLiteral("devise"));
  _choixDevise->setPlaceholderText(QStringLiteral("Devise"));
  _choixDevise->setFocusPolicy(Qt::StrongFocus);
  _choixDevise->setMinimumWidth(110);
  connect(_choixDevise, &QComboBox::activated, this, [this](int i) {
    _devise = i <= 0 ? QString() : _choixDevise->itemText(i);
    _filterEntrees();
  });
  rl->addWidget(_choixDevise);
  corps->addWidget(rangee);
  racine->addLayout(corps);

  _zone = new QStackedWidget(this);
  auto* attente = new QWidget(_zone);
  auto* la = new QVBoxLayout(attente);
  la->addWidget(new Anneau(36, attente), 0, Qt::AlignCenter);
  auto* vueErreur = new QWidget(_zone);
  vueErreur->setObjectName(QStringLiteral("vueErreur"));
  auto* le = new QVBoxLayout(vueErreur);
  le->addStretch();
  auto* icone = ecranStock::texte(QStringLiteral("⚠"), vueErreur, "titre");
  icone->setAlignment(Qt::AlignCenter);
  le->addWidget(icone);
  _texteErreur = ecranStock::texte(QString(), vueErreur, "erreur");
  _texteErreur->setObjectName(QStringLiteral("texteErreur"));
  _texteErreur->setAlignment(Qt::AlignCenter);
  _texteErreur->setWordWrap(true);
  le->addWidget(_texteErreur);
  auto* reessayer = new QPushButton(QStringLiteral("Réessayer"), vueErreur);
  reessayer->setObjectName(QStringLiteral("reessayer"));
  reessayer->setProperty("role", "secondaire");
  connect(reessayer, &QPushButton::clicked, this,
          [this] { lancerTache(_loadEntreesForSelectedPeriod(), QStringLiteral("historique")); });
  le->addWidget(reessayer, 0, Qt::AlignCenter);
  le->addStretch();
  auto* vide = new QWidget(_zone);
  vide->setObjectName(QStringLiteral("vide"));
  auto* lv = new QVBoxLayout(vide);
  auto* aucun = ecranStock::texte(QStringLiteral("Aucune donnée trouvée pour la période sélectionnée"), vide,
                                  "discret");
  aucun->setAlignment(Qt::AlignCenter);
  lv->addWidget(aucun);
  _defil = new QScrollArea(_zone);
  _defil->setObjectName(QStringLiteral("listeHistorique"));
  _defil->setWidgetResizable(true);
  _defil->setFrameShape(QFrame::NoFrame);
  auto* hote = new QWidget(_defil);
  hote->setProperty("role", "transparent");
  _cartes = new QVBoxLayout(hote);
  _cartes->setContentsMargins(12, 8, 12, 12);
  _cartes->setSpacing(8);
  _cartes->addStretch();
  _defil->setWidget(hote);
  connect(_defil->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
    if (v >= _defil->verticalScrollBar()->maximum() - 400) ajouterCartes();
  });
  _zone->addWidget(attente);
  _zone->addWidget(vueErreur);
  _zone->addWidget(vide);
  _zone->addWidget(_defil);
  racine->addWidget(_zone, 1);

  _voile = creerVoileOccupe(this);
  _voile->hide();
  clavier::premierFocus(this, _champRecherche);
  majEntete();
  majPuces();
  majDevises();
  lancerTache(_loadEntreesForSelectedPeriod(), QStringLiteral("historique"));
  lancerTache(modifierTableSoins(), QStringLiteral("colonnes de suppression"));
}

void HistoriqueEntrees::_loadSettings() {
  auto& p = PreferencesStore::instance();
  _internetOnly = p.texte(QStringLiteral("internet_only"));
  if (_internetOnly.isEmpty()) _internetOnly = QStringLiteral("non");
  _idm = p.texte(QStringLiteral("idm"));
  _role = p.texte(QStringLiteral("role"));
  _idSuc = p.texte(QStringLiteral("idsuc"));
  _nomSuccursale = p.texte(QStringLiteral("nomsuccursale"));
  qInfo().noquote() << QStringLiteral("Mode internet_only : ") + _internetOnly;
}

QCoro::Task<> HistoriqueEntrees::modifierTableSoins() {
  // The columns a deletion fills; the schema has them, an older file may not.
  if (_internetOnly == QLatin1String("oui")) co_return;
  try {
    Executor& db = *co_await DatabaseService::instance().database();
    const auto colonnes = DatabaseService::colonnesDe(db, QStringLiteral("entre_sorties"));
    if (!colonnes) co_return;
    bool ajoutee = false;
    for (const QString& c : {QStringLiteral("delete_time"), QStringLiteral("delete_user")}) {
      if (colonnes->contains(c)) continue;
      db.execute(QStringLiteral("ALTER TABLE entre_sorties ADD COLUMN ") + c +
                 QStringLiteral(" TEXT DEFAULT 'no'"));
      ajoutee = true;
    }
    if (ajoutee) {
      DatabaseService::viderCacheColonnes();
      qInfo().noquote() << QStringLiteral("✅ Colonnes ajoutées (SQLite).");
    }
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("❌ Erreur ajout colonnes: ") + texteErreur(e);
  }
}

void HistoriqueEntrees::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _voile->setGeometry(rect());
}

void HistoriqueEntrees::majEntete() {
  if (!_sousTitre) return;
  if (_role == QLatin1String("Admin"))
    _sousTitre->setText(_idSuc.isEmpty() ? QStringLiteral("Toutes les succursales") : _nomSuccursale);
  else
    _sousTitre->setText(_debut.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ") +
                        _fin.toString(QStringLiteral("dd/MM/yyyy")));
}

void HistoriqueEntrees::majPuces() {
  for (auto it = _puces.cbegin(); it != _puces.cend(); ++it) it.value()->setChecked(it.key() == _cle);
}

void HistoriqueEntrees::majDevises() {
  _choixDevise->clear();
  _choixDevise->addItem(QStringLiteral("Toutes"));
  _choixDevise->addItems(_devises);
  const int i = _devise.isEmpty() ? -1 : _choixDevise->findText(_devise);
  _choixDevise->setCurrentIndex(i);
  _choixDevise->setVisible(!_devises.isEmpty());
}

void HistoriqueEntrees::_applyQuick(const QString& cle) {
  const auto [debut, fin] = historiqueEntrees::periodeRapide(cle, horloge::maintenant().date());
  _debut = debut;
  _fin = fin;
  _cle = cle;
  majPuces();
  majEntete();
  lancerTache(_loadEntreesForSelectedPeriod(), QStringLiteral("historique"));
}

void HistoriqueEntrees::definirPeriode(const QDate& debut, const QDate& fin) {
  _debut = debut;
  _fin = fin;
  _cle = QStringLiteral("custom");
  majPuces();
  majEntete();
  lancerTache(_loadEntreesForSelectedPeriod(), QStringLiteral("historique"));
}

void HistoriqueEntrees::choisirSuccursale(const QString& id, const QString& nom) {
  _idSuc = id;
  _nomSuccursale = nom;
  majEntete();
  lancerTache(_loadEntreesForSelectedPeriod(), QStringLiteral("historique"));
}

QCoro::Task<> HistoriqueEntrees::choisirPeriode() {
  QPointer<HistoriqueEntrees> self(this);
  const auto p = co_await dialogueDate::choisirPeriode(this, QStringLiteral("Sélectionner la période"),
                                                       QDate(2000, 1, 1), QDate(2100, 1, 1),
                                                       QStringLiteral("Confirmer"), {_debut, _fin});
  if (self && p) definirPeriode(p->first, p->second);
}

QCoro::Task<> HistoriqueEntrees::_chooseSuccursale() {
  QPointer<HistoriqueEntrees> self(this);
  const auto c = co_await showSuccursalePicker(this, &DatabaseService::instance(), _idm,
                                               _internetOnly == QLatin1String("oui"));
  if (self && c) choisirSuccursale(c->id, c->nom);
}

QCoro::Task<> HistoriqueEntrees::_loadEntreesForSelectedPeriod() {
  QPointer<HistoriqueEntrees> self(this);
  const int demande = ++_demande;
  _chargement = true;
  _erreur.clear();
  afficher();
  const QString debut = _debut.toString(QStringLiteral("yyyy-MM-dd"));
  const QString fin = _fin.toString(QStringLiteral("yyyy-MM-dd"));
  Rows lignes;
  QString erreur;
  try {
    if (_internetOnly == QLatin1String("oui")) {
      const ChampsFormulaire champs{{QStringLiteral("idm"), _idm},
                                    {QStringLiteral("id_suc"), _idSuc},
                                    {QStringLiteral("startDate"), debut},
                                    {QStringLiteral("endDate"), fin}};
      const auto a = co_await historiqueEntrees::apiCall(QStringLiteral("get_list"), champs);
      if (!self) co_return;
      if (!a || a->value(QStringLiteral("data")).typeId() != QMetaType::QVariantList)
        erreur = QStringLiteral("Impossible de charger les données (API)");
      else
        for (const QVariant& v : a->value(QStringLiteral("data")).toList()) lignes << v.toMap();
    } else if (_idm.isEmpty()) {
      erreur = QStringLiteral("Identifiants manquants en mode hors ligne");
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      if (!self) co_return;
      lignes = historiqueEntrees::lireLocal(*db, _idm, _idSuc, debut, fin);
    }
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("Erreur chargement : ") + texteErreur(e);
    erreur = QStringLiteral("Erreur : ") + texteErreur(e);
    lignes.clear();
  }
  if (!self || demande != _demande) co_return;
  if (!erreur.isEmpty()) lignes.clear();
  _erreur = erreur;
  QSet<QString> vues;
  for (const Row& l : lignes) {
    const QString d = historiqueEntrees::rowDevise(l);
    if (!d.isEmpty()) vues.insert(d);
  }
  _devises = QStringList(vues.cbegin(), vues.cend());
  _devises.sort();
  if (!_devise.isEmpty() && !_devises.contains(_devise)) _devise.clear();
  _lignes = std::move(lignes);
  majDevises();
  _chargement = false;
  ++_chargements;
  _filterEntrees();
}

void HistoriqueEntrees::_filterEntrees() {
  _affichees.clear();
  for (const Row& l : _lignes)
    if (historiqueEntrees::passe(l, _recherche, _devise)) _affichees << l;
  afficher();
}

void HistoriqueEntrees::afficher() {
  if (_chargement) {
    _zone->setCurrentIndex(0);
    return;
  }
  if (!_erreur.isEmpty()) {
    _texteErreur->setText(_erreur);
    _zone->setCurrentIndex(1);
    return;
  }
  if (_affichees.isEmpty()) {
    _zone->setCurrentIndex(2);
    return;
  }
  while (_cartes->count() > 1) {
    QLayoutItem* it = _cartes->takeAt(0);
    delete it->widget();
    delete it;
  }
  _cartesPosees = 0;
  ajouterCartes();
  _defil->verticalScrollBar()->setValue(0);
  _zone->setCurrentIndex(3);
}

void HistoriqueEntrees::ajouterCartes() {
  const int fin = std::min<int>(int(_affichees.size()), _cartesPosees + kCartesParLot);
  for (int i = _cartesPosees; i < fin; ++i)
    _cartes->insertWidget(_cartes->count() - 1, carte(_affichees.at(i)));
  _cartesPosees = fin;
}

QWidget* HistoriqueEntrees::carte(const Row& l) {
  QPointer<HistoriqueEntrees> self(this);
  auto* c = new CarteHE(
      [self, l] {
        if (self) lancerTache(self->glisser(l), QStringLiteral("suppression glissée"));
      },
      nullptr);
  c->setObjectName(QStringLiteral("carte_") + enTexte::champ(l, "id"));
  c->setProperty("role", "carte");
  auto* h = new QHBoxLayout(c);
  h->setContentsMargins(14, 10, 14, 10);
  auto* g = new QVBoxLayout;
  g->setSpacing(2);
  auto* nom = ecranStock::texte(enTexte::champ(l, "produit"), c);
  QFont gras = nom->font();
  gras.setBold(true);
  nom->setFont(gras);
  g->addWidget(nom);
  g->addWidget(ecranStock::texte(QStringLiteral("Quantité: ") + enTexte::champ(l, "qte"), c));
  g->addWidget(
      ecranStock::texte(QStringLiteral("Date: ") + enTexte::champ(l, "date_operation"), c, "discret"));
  g->addWidget(ecranStock::texte(enTexte::champ(l, "barcode"), c, "petit"));
  if (_idSuc.isEmpty() && !enTexte::champ(l, "succursale").isEmpty()) {
    auto* s = ecranStock::texte(QStringLiteral("🏪 ") + enTexte::champ(l, "succursale"), c, "accent");
    s->setObjectName(QStringLiteral("succursaleCarte"));
    g->addWidget(s);
  }
  auto* d = new QVBoxLayout;
  d->setSpacing(2);
  auto* op = ecranStock::texte(enTexte::champ(l, "operation"), c, "accent");
  op->setAlignment(Qt::AlignRight);
  d->addWidget(op);
  auto* prix = ecranStock::texte(QStringLiteral("Prix: ") + enTexte::champ(l, "pa"), c);
  prix->setAlignment(Qt::AlignRight);
  d->addWidget(prix);
  const double total = historiqueEntrees::nombre(l.value(QStringLiteral("pa"))) *
                       historiqueEntrees::nombre(l.value(QStringLiteral("qte")));
  auto* tot = ecranStock::texte(QStringLiteral("Total: ") + montants::formatFr(total) + QLatin1Char(' ') +
                                    historiqueEntrees::rowDevise(l),
                                c);
  tot->setObjectName(QStringLiteral("totalCarte"));
  tot->setAlignment(Qt::AlignRight);
  QFont fg = tot->font();
  fg.setBold(true);
  tot->setFont(fg);
  d->addWidget(tot);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  auto* details = new QToolButton(c);
  details->setObjectName(QStringLiteral("details"));
  details->setProperty("role", "icone");
  details->setText(QStringLiteral("ⓘ"));
  details->setToolTip(QStringLiteral("Détails"));
  connect(details, &QToolButton::clicked, this,
          [this, l] { lancerTache(_showDetailsModal(l), QStringLiteral("détails du mouvement")); });
  auto* supprimer = new QPushButton(QStringLiteral("Supprimer"), c);
  supprimer->setObjectName(QStringLiteral("supprimer"));
  supprimer->setProperty("role", "danger");
  connect(supprimer, &QPushButton::clicked, this, [this, l] {
    lancerTache(_supprimerEnregistrement(l), QStringLiteral("suppression de mouvement"));
  });
  boutons->addWidget(details);
  boutons->addWidget(supprimer);
  d->addLayout(boutons);
  h->addLayout(g, 1);
  h->addLayout(d);
  return c;
}

QCoro::Task<> HistoriqueEntrees::glisser(Row ligne) {
  QPointer<HistoriqueEntrees> self(this);
  const bool oui = co_await ecranStock::confirmer(
      this, QStringLiteral("confirmerGlisser"), QStringLiteral("Confirmer la suppression"),
      QStringLiteral("Voulez-vous vraiment supprimer cet enregistrement ?"), QStringLiteral("Supprimer"));
  if (!self || !oui) co_return;
  co_await _supprimerEnregistrement(ligne);
}

QCoro::Task<> HistoriqueEntrees::_showDetailsModal(Row ligne) {
  QPointer<HistoriqueEntrees> self(this);
  Row montree = ligne;
  if (_internetOnly == QLatin1String("oui")) {
    const ChampsFormulaire champs{{QStringLiteral("id"), ligne.value(QStringLiteral("id")).toString()}};
    const auto a = co_await historiqueEntrees::apiCall(QStringLiteral("get_details"), champs);
    if (!self) co_return;
    if (a && a->value(QStringLiteral("data")).typeId() == QMetaType::QVariantMap)
      montree = a->value(QStringLiteral("data")).toMap();
  }
  montrerDetails(montree);
}

void HistoriqueEntrees::montrerDetails(const Row& montree) {
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("detailsMouvement"));
  d->setWindowTitle(QStringLiteral("Détails de l'enregistrement"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setMinimumWidth(420);
  d->setMaximumHeight(600);
  auto* l = new QVBoxLayout(d);
  l->setContentsMargins(0, 0, 0, 12);
  auto* barre = new QWidget(d);
  barre->setAttribute(Qt::WA_StyledBackground);
  barre->setProperty("role", "barre");
  auto* bl = new QHBoxLayout(barre);
  bl->setContentsMargins(16, 8, 8, 8);
  bl->addWidget(ecranStock::texte(QStringLiteral("Détails de l'enregistrement"), barre, "titre"), 1);
  auto* fermer = new QToolButton(barre);
  fermer->setObjectName(QStringLiteral("fermerDetails"));
  fermer->setProperty("role", "icone");
  fermer->setText(QStringLiteral("✕"));
  fermer->setToolTip(QStringLiteral("Fermer"));
  connect(fermer, &QToolButton::clicked, d, &QDialog::accept);
  bl->addWidget(fermer);
  l->addWidget(barre);
  auto* defil = new QScrollArea(d);
  defil->setWidgetResizable(true);
  defil->setFrameShape(QFrame::NoFrame);
  auto* contenu = new QWidget(defil);
  auto* f = new QFormLayout(contenu);
  f->setContentsMargins(16, 10, 16, 10);
  f->setLabelAlignment(Qt::AlignLeft);
  f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

  for (const auto& [libelle, cle] : lignesDetailsHE()) {
    auto* lab = ecranStock::texte(QString::fromUtf8(libelle) + QLatin1Char(':'), contenu);
    QFont gras = lab->font();
    gras.setBold(true);
    lab->setFont(gras);
    const QVariant v = montree.value(QLatin1String(cle));
    auto* val = ecranStock::texte(v.isValid() && !v.isNull() ? v.toString() : QStringLiteral("N/A"), contenu);
    val->setObjectName(QStringLiteral("valeur_") + QLatin1String(cle));
    val->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    val->setTextInteractionFlags(Qt::TextSelectableByMouse);
    f->addRow(lab, val);
  }
  defil->setWidget(contenu);
  l->addWidget(defil, 1);
  auto* ok = new QPushButton(QStringLiteral("FERMER"), d);
  ok->setObjectName(QStringLiteral("fermer"));
  ok->setProperty("role", "primaire");
  connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  auto* bas = new QHBoxLayout;
  bas->setContentsMargins(16, 0, 16, 0);
  bas->addWidget(ok);
  l->addLayout(bas);
  d->resize(460, 600);
  clavier::premierFocus(d, ok);
  clavier::actionPrincipale(d, ok);
  poserVoile(d);
  d->open();
}

void HistoriqueEntrees::setOccupe(bool oui) {
  _occupe = std::max(0, _occupe + (oui ? 1 : -1));
  _voile->setGeometry(rect());
  _voile->setVisible(_occupe > 0);
  if (_occupe > 0) _voile->raise();
}

QCoro::Task<> HistoriqueEntrees::_supprimerEnregistrement(Row ligne) {
  QPointer<HistoriqueEntrees> self(this);
  if (PreferencesStore::instance().texte(QStringLiteral("role")) != QLatin1String("Admin")) {
    Avis::info(QStringLiteral("Seul un administrateur peut supprimer"), 3000, window());
    co_return;
  }
  const bool oui = co_await ecranStock::confirmer(
      this, QStringLiteral("confirmerSuppression"), QStringLiteral("Confirmer la suppression"),
      QStringLiteral("Voulez-vous vraiment supprimer cet enregistrement ?"), QStringLiteral("Supprimer"));
  if (!self || !oui) co_return;
  setOccupe(true);
  auto& p = PreferencesStore::instance();
  const QString utilisateur = p.texte(QStringLiteral("nom"));
  const QString moment = horloge::maintenant().toString(QStringLiteral("yyyy-MM-dd à HH:mm"));
  try {
    if (_internetOnly == QLatin1String("oui")) {
      co_await historiqueEntrees::supprimerEnLigne(ligne, p.texte(QStringLiteral("idm")), utilisateur,
                                                   moment);
      if (!self) co_return;
    } else {
      suppressionMouvement::supprimerLocal(ligne, utilisateur, moment);
      co_await envoiEntrees();
      if (!self) co_return;
      co_await envoiProduits(enTexte::champ(ligne, "barcode"));
      if (!self) co_return;
    }
    co_await _loadEntreesForSelectedPeriod();
    if (!self) co_return;
    Avis::succes(QStringLiteral("Supprimé avec succès"), 3000, window());
  } catch (const std::exception& e) {
    if (!self) co_return;
    Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), 4000, window());
  }
  setOccupe(false);
}

QCoro::Task<> HistoriqueEntrees::envoiEntrees() {
  QPointer<HistoriqueEntrees> self(this);
  if (_internetOnly == QLatin1String("oui")) co_return;
  setOccupe(true);
  const ResultatEnvoiManuel r = co_await mouvementStock::envoiEntrees();
  if (!self) co_return;
  if (r.envoye()) Avis::succes(QStringLiteral("Synchronisation réussie"), 3000, window());
  setOccupe(false);
}

QCoro::Task<> HistoriqueEntrees::envoiProduits(QString barcode) {
  QPointer<HistoriqueEntrees> self(this);
  if (_internetOnly == QLatin1String("oui")) co_return;
  setOccupe(true);
  try {
    co_await historiqueEntrees::envoiProduits(barcode);
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("Erreur envoiProduits : ") + texteErreur(e);
  }
  if (self) setOccupe(false);
}
