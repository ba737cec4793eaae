#include "succursales/succursal_page.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "core/travailleur_base.h"
#include "succursales/succursal_page_service.h"
#include "succursales/succursale_switcher.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/icone_theme.h"
#include "ui/icones_action.h"
#include "ui/icones_statut_succursales.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace succursalesSuccursalPage {
namespace {

void journal(const QString& ligne) { qInfo().noquote() << ligne; }

// The answer as a JSON object; none when no answer came or its body is not one.
std::optional<QJsonObject> objet(const ReponseServeur& rep) {
  if (rep.statutHttp == 0) return std::nullopt;
  const QJsonDocument doc = QJsonDocument::fromJson(rep.corps);
  if (!doc.isObject()) return std::nullopt;
  return doc.object();
}

// The firm's branches as the server lists them; the list and the import both start here.
QCoro::Task<ReponseServeur> listeServeur(QString idm) {
  const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get")},
                                {QStringLiteral("idm"), idm}};
  ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(SuccursalPage::kChemin, champs,
                                                                         SuccursalPage::kDelaiMs);
  journal(QStringLiteral("Réponse serveur get: ") + rep.texte());
  co_return rep;
}

QString messageOu(const QJsonObject& o, const QString& defaut) {
  const QString m = serveur::message(o);
  return m.isEmpty() ? defaut : m;
}

QToolButton* boutonIcone(const QString& nom, const QString& bulle, DessinIcone dessin,
                         std::function<QColor()> couleur, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(nom);
  b->setToolTip(bulle);
  b->setAccessibleName(bulle);
  b->setAutoRaise(true);
  b->setIcon(iconeTheme(std::move(dessin), std::move(couleur)));
  b->setIconSize(QSize(22, 22));
  return b;
}

// A dialog that the click beside it does not close; Escape closes it unless it is saving.
struct Dialogue {
  QDialog* d;
  QVBoxLayout* corps;
  QPushButton* annuler;
  QPushButton* valider;
  QStackedWidget* pileValider;
  std::shared_ptr<bool> enregistrement;
};

Dialogue dialogue(QWidget* parent, const QString& nom, const QString& titre, const QString& texteValider) {
  Dialogue r;
  r.enregistrement = std::make_shared<bool>(false);
  r.d = new QDialog(parent);
  r.d->setObjectName(nom);
  r.d->setAttribute(Qt::WA_DeleteOnClose);
  r.d->setWindowTitle(titre);
  r.d->setModal(true);
  r.d->setMinimumWidth(400);
  r.corps = disposition::colonne(r.d, {24, 20, 24, 16}, 12);
  auto* t = libelle::simple(titre, r.d, "titre", QStringLiteral("titreDialogue"));
  r.corps->addWidget(t);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  r.annuler = bouton::simple(QStringLiteral("Annuler"), r.d, "discret", QStringLiteral("annuler"));
  QObject::connect(r.annuler, &QPushButton::clicked, r.d, &QDialog::reject);
  r.pileValider = new QStackedWidget(r.d);
  r.valider = bouton::simple(texteValider, r.pileValider, "primaire", QStringLiteral("valider"));
  r.pileValider->addWidget(r.valider);
  auto* attente = new QWidget(r.pileValider);
  auto* la = disposition::ligne(attente, {});
  la->addWidget(new Anneau(22, attente), 0, Qt::AlignCenter);
  r.pileValider->addWidget(attente);
  r.pileValider->setFixedSize(r.valider->sizeHint().expandedTo(QSize(110, 36)));
  boutons->addWidget(r.annuler);
  boutons->addWidget(r.pileValider);
  r.corps->addSpacing(4);
  r.corps->insertLayout(-1, boutons);
  clavier::actionPrincipale(r.d, r.valider);
  const auto enr = r.enregistrement;
  QDialog* d = r.d;
  clavier::retour(d, [d, enr] {
    if (!*enr) d->reject();
  });
  poserVoile(d);
  return r;
}

QComboBox* choixSecteur(QWidget* parent, const QString& secteur) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QStringLiteral("secteur"));
  c->setProperty("fleche", QStringLiteral("propre"));
  // A sector outside the list stays what the branch has until another is chosen.
  if (!secteur.isEmpty() && !succursalPage::secteurs().contains(secteur)) c->addItem(secteur);
  c->addItems(succursalPage::secteurs());
  c->setCurrentText(secteur.isEmpty() ? QString::fromLatin1(succursalPage::kSecteurDefaut) : secteur);
  return c;
}

void saisie(Dialogue& dlg, QLineEdit* nom, QComboBox* secteur) {
  *dlg.enregistrement = true;
  nom->setReadOnly(true);
  secteur->setEnabled(false);
  dlg.annuler->setEnabled(false);
  dlg.pileValider->setCurrentIndex(1);
}

}  // namespace
}  // namespace succursalesSuccursalPage

SuccursalPage::SuccursalPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SuccursalPage"));
  setAutoFillBackground(true);
  auto* racine = disposition::colonne(this, {}, 0);

  auto* barre = surface::fondPeint(this, "barre", QStringLiteral("barreSuccursales"));
  barre->setMinimumHeight(60);
  auto* lb = disposition::ligne(barre, {8, 6, 12, 6}, 6);
  auto* retour = bouton::outil(QStringLiteral("←"), QStringLiteral("Retour"), barre,
                               QStringLiteral("retourSuccursales"), "retour");
  connect(retour, &QToolButton::clicked, this, &SuccursalPage::retourAccueil);
  lb->addWidget(retour);
  _titres = new QWidget(barre);
  auto* lt = disposition::colonne(_titres, {}, 0);
  auto* titre = libelle::simple(QStringLiteral("Succursales"), _titres, "titre");
  lt->addWidget(titre);
  _sousTitre =
      libelle::simple(QStringLiteral("0 enregistrée·s"), _titres, {}, QStringLiteral("compteSuccursales"));
  lt->addWidget(_sousTitre);
  lb->addWidget(_titres, 1);
  _recherche = saisie::champ(barre, QStringLiteral("rechercheSuccursales"), QStringLiteral("Rechercher..."));
  _recherche->hide();
  lb->addWidget(_recherche, 1);
  _fermerRecherche = succursalesSuccursalPage::boutonIcone(
      QStringLiteral("fermerRecherche"), QStringLiteral("Fermer la recherche"), iconesSuc::fermer,
      [] { return theme::couleurs().surAccent; }, barre);
  _fermerRecherche->hide();
  connect(_fermerRecherche, &QToolButton::clicked, this, &SuccursalPage::_toggleSearch);
  lb->addWidget(_fermerRecherche);
  _boutonRecherche = succursalesSuccursalPage::boutonIcone(
      QStringLiteral("boutonRecherche"), QStringLiteral("Rechercher"), iconesSuc::loupe,
      [] { return theme::couleurs().surAccent; }, barre);
  connect(_boutonRecherche, &QToolButton::clicked, this, &SuccursalPage::_toggleSearch);
  lb->addWidget(_boutonRecherche);
  auto* logo = new QLabel(barre);
  // The light variant of the logo reads on the brand-blue bar.
  logo->setPixmap(images::pixmap(QStringLiteral("assets/images/logomeruva_sombre.png"), QSize(32, 32),
                                 devicePixelRatioF()));
  _logo = logo;
  lb->addWidget(_logo);
  _menu =
      bouton::outil(QStringLiteral("⋮"), QStringLiteral("Menu"), barre, QStringLiteral("menuSuccursales"));
  _menu->setPopupMode(QToolButton::InstantPopup);
  _menu->setAutoRaise(true);
  auto* m = new QMenu(_menu);
  m->setObjectName(QStringLiteral("menuSuccursalesListe"));
  m->addAction(QStringLiteral("Importer les Succursales"))->setObjectName(QStringLiteral("menuImporter"));
  // A firm without products has nothing to copy between its branches.
  if (!secteurSansCatalogue(PreferencesStore::instance().texte(QStringLiteral("secteur"))))
    m->addAction(QStringLiteral("Copier les produits"))->setObjectName(QStringLiteral("menuCopier"));
  connect(m, &QMenu::triggered, this, [this](QAction* a) {
    if (a->objectName() == QLatin1String("menuImporter"))
      lancerTache(synchroniserCategories(), QStringLiteral("Importer les Succursales"));
    else
      _showCopyProductsDialog();
  });
  _menu->setMenu(m);
  lb->addWidget(_menu);
  racine->addWidget(barre);

  _corps = new QWidget(this);
  auto* lc = disposition::colonne(_corps, {});
  _pile = new QStackedWidget(_corps);
  auto* chargement = new QWidget(_pile);
  auto* lch = new QVBoxLayout(chargement);
  lch->addWidget(new Anneau(36, chargement), 0, Qt::AlignCenter);
  _pile->addWidget(chargement);
  _vide = libelle::simple(QStringLiteral("Aucune succursale"), _pile, QStringLiteral("discret"),
                          QStringLiteral("videSuccursales"));
  _vide->setAlignment(Qt::AlignCenter);
  _vide->setWordWrap(true);
  _pile->addWidget(_vide);
  auto* defilement = defilement::zone(_pile, QStringLiteral("listeSuccursales"));
  defilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* contenu = surface::fond(nullptr, "transparent");
  _cartes = disposition::colonne(contenu, {16, 12, 16, 88}, 10);
  _cartes->addStretch();
  defilement->setWidget(contenu);
  _pile->addWidget(defilement);
  lc->addWidget(_pile);
  racine->addWidget(_corps, 1);
  _voile = creerVoileOccupe(_corps);
  _voile->setObjectName(QStringLiteral("voileSuccursales"));
  _voile->hide();

  _plus = bouton::simple(QStringLiteral("+"), this, QStringLiteral("primaire"),
                         QStringLiteral("ajouterSuccursale"));
  _plus->setToolTip(QStringLiteral("Ajouter une succursale"));
  _plus->setProperty("forme", QStringLiteral("rond"));
  _plus->setFixedSize(56, 56);
  connect(_plus, &QPushButton::clicked, this, &SuccursalPage::_showAddSuccursalDialog);

  connect(_recherche, &QLineEdit::textChanged, this, &SuccursalPage::_filterSuccursals);
  clavier::premierFocus(this, _plus);
  clavier::actionPrincipale(this, _plus);
  clavier::retour(this, [this] {
    if (_recherchant)
      _toggleSearch();
    else
      retourAccueil();
  });

  // The home menu offers it to an Admin only; the page still opens by name.
  if (PreferencesStore::instance().texte(QStringLiteral("role")) != QLatin1String("Admin")) {
    _refuse = true;
    _vide->setText(QStringLiteral("Accès réservé à l'administrateur de l'entreprise."));
    _plus->hide();
    _menu->setEnabled(false);
    _boutonRecherche->setEnabled(false);
    _pile->setCurrentWidget(_vide);
    clavier::premierFocus(this, retour);
    QTimer::singleShot(0, this, [this] { Q_EMIT ouvertureTerminee(); });
    return;
  }
  afficher();
  // A branch made on another device arrives with the pulls.
  suiviReception::suivre(this, {QStringLiteral("succursal")}, [this] { return _loadSuccursals(); });
  // Once built, so that whoever opens it can listen to its opening.
  QTimer::singleShot(0, this, [this] { lancerTache(initialiserDonnees(), QStringLiteral("Succursales")); });
}

SuccursalPage::~SuccursalPage() = default;

void SuccursalPage::retourAccueil() {
  if (auto* nav = Navigateur::de(this)) nav->replace(QStringLiteral("Dashboard"));
}

void SuccursalPage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _plus->move(width() - _plus->width() - 24, height() - _plus->height() - 24);
  _plus->raise();
  _voile->setGeometry(_corps->rect());
}

QCoro::Task<> SuccursalPage::initialiserDonnees() {
  QPointer<SuccursalPage> self(this);
  co_await DatabaseService::instance().database();
  if (!self) co_return;
  // Before the list is read, so that no invalid row reaches it.
  _cleanInvalidSuccursals();
  const auto& p = PreferencesStore::instance();
  _enLigne = p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");
  _aIdm = p.containsKey(QStringLiteral("idm"));
  _idm = p.texte(QStringLiteral("idm"));
  _idsuc = p.texte(QStringLiteral("idsuc"));
  co_await _loadSuccursals();
  if (!self) co_return;
  Q_EMIT ouvertureTerminee();
}

void SuccursalPage::_cleanInvalidSuccursals() {
  try {
    DatabaseService::instance().transaction([](Executor& db) { succursalPage::nettoyerInvalides(db); });
    succursalesSuccursalPage::journal(QStringLiteral("Succursales invalides supprimées"));
  } catch (const std::exception& e) {
    succursalesSuccursalPage::journal(QStringLiteral("Erreur lors du nettoyage: ") + texteErreur(e));
  }
}

QCoro::Task<> SuccursalPage::_loadSuccursals() {
  if (!_aIdm) co_return;
  QPointer<SuccursalPage> self(this);
  const quint64 demande = ++_chargement;
  setOccupe(true);
  Rows liste;
  try {
    if (_enLigne) {
      const ReponseServeur rep = co_await succursalesSuccursalPage::listeServeur(_idm);
      if (!self) co_return;
      const auto o = succursalesSuccursalPage::objet(rep);
      if (rep.statutHttp == 200 && o && serveur::status(*o)) {
        for (const QJsonValue& v : serveur::data(*o).toArray()) {
          Row r = v.toObject().toVariantMap();
          r.insert(QStringLiteral("id_suc"), serveur::texte(v.toObject().value(QStringLiteral("id"))));
          liste << r;
        }
        DatabaseService::instance().transaction([&](Executor& db) {
          for (const Row& r : liste)
            succursalPage::refleter(db, _idm, enTexte::champ(r, "id_suc"), enTexte::champ(r, "nom_succursal"),
                                    enTexte::champ(r, "secteur"));
        });
      } else if (rep.statutHttp == 200 && o) {
        succursalesSuccursalPage::journal(QStringLiteral("Erreur API: ") + serveur::message(*o));
      }
    } else {
      liste = DatabaseService::instance().rawQuery(
          QStringLiteral("SELECT * FROM succursal WHERE idm = ? ORDER BY nom_succursal"), {_idm});
    }
  } catch (const std::exception& e) {
    if (!self) co_return;
    succursalesSuccursalPage::journal(QStringLiteral("Erreur chargement succursales: ") + texteErreur(e));
    Avis::erreur(QStringLiteral("Erreur de chargement: ") + texteErreur(e), Avis::kDureeLongueMs, window());
  }
  // A later load has the newer list.
  if (demande == _chargement) {
    _liste = liste;
    _filtres = succursalPage::filtrer(_liste, _recherche->text());
  }
  setOccupe(false);
}

void SuccursalPage::_filterSuccursals() {
  _filtres = succursalPage::filtrer(_liste, _recherche->text());
  afficher();
}

void SuccursalPage::_toggleSearch() {
  _recherchant = !_recherchant;
  _titres->setVisible(!_recherchant);
  _boutonRecherche->setVisible(!_recherchant);
  _logo->setVisible(!_recherchant);
  _menu->setVisible(!_recherchant);
  _recherche->setVisible(_recherchant);
  _fermerRecherche->setVisible(_recherchant);
  if (_recherchant)
    _recherche->setFocus();
  else
    _recherche->clear();
}

void SuccursalPage::setOccupe(bool occupe) {
  _occupe = occupe;
  afficher();
  if (!occupe) Q_EMIT operationTerminee();
}

void SuccursalPage::setCopie(bool copie) {
  _copie = copie;
  afficher();
  if (!copie) Q_EMIT operationTerminee();
}

void SuccursalPage::afficher() {
  if (_refuse) return;
  _sousTitre->setText(QString::number(_liste.size()) + QStringLiteral(" enregistrée·s"));
  _plus->setEnabled(!occupe());
  _voile->setVisible(occupe());
  _voile->setGeometry(_corps->rect());
  _voile->raise();
  if (occupe()) {
    _pile->setCurrentIndex(0);
    return;
  }
  if (_filtres.isEmpty()) {
    _vide->setText(_recherche->text().isEmpty() ? QStringLiteral("Aucune succursale")
                                                : QStringLiteral("Aucun résultat"));
    _pile->setCurrentWidget(_vide);
    return;
  }
  while (_cartes->count() > 1) {
    QLayoutItem* item = _cartes->takeAt(0);
    delete item->widget();
    delete item;
  }
  for (int i = 0; i < _filtres.size(); ++i) _cartes->insertWidget(i, carte(_filtres[i]));
  _pile->setCurrentIndex(2);
}

QWidget* SuccursalPage::carte(const Row& s) {
  auto* c = carte::cadre(nullptr, QStringLiteral("carte_") + enTexte::champ(s, "id_suc"));
  auto* l = disposition::ligne(c, {18, 14, 12, 14});
  auto* textes = disposition::colonne(4);
  const QVariant nomV = s.value(QStringLiteral("nom_succursal"));
  auto* nom = libelle::simple(nomV.isNull() ? QStringLiteral("Sans nom") : nomV.toString(), c, "accent",
                              QStringLiteral("nomSuccursale"));
  QFont f = nom->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.25);
  nom->setFont(f);
  textes->addWidget(nom);
  auto* detail =
      new QLabel(enTexte::champ(s, "secteur") + QLatin1Char('\n') + enTexte::champ(s, "id_suc"), c);
  detail->setObjectName(QStringLiteral("detailSuccursale"));
  detail->setTextFormat(Qt::PlainText);
  detail->setProperty("role", QStringLiteral("discret"));
  textes->addWidget(detail);
  l->addLayout(textes, 1);
  auto* modifier = succursalesSuccursalPage::boutonIcone(
      QStringLiteral("modifierSuccursale"), QStringLiteral("Modifier"), dessinerCrayon, theme::accent, c);
  connect(modifier, &QToolButton::clicked, this, [this, s] { _showEditSuccursalDialog(s); });
  l->addWidget(modifier);
  if (enTexte::champ(s, "id_suc") != _idsuc) {
    auto* basculerB = succursalesSuccursalPage::boutonIcone(
        QStringLiteral("basculerSuccursale"), QStringLiteral("Basculer vers cette succursale"),
        iconesSuc::bascule, [] { return theme::couleurs().attention; }, c);
    connect(basculerB, &QToolButton::clicked, this, [this, s] { _showSwitchSuccursalDialog(s); });
    l->addWidget(basculerB);
  }
  return c;
}

// ---- add ----

void SuccursalPage::_showAddSuccursalDialog() {
  if (occupe() || _refuse) return;
  auto dlg = succursalesSuccursalPage::dialogue(this, QStringLiteral("dialogueAjoutSuccursale"),
                                                QStringLiteral("Ajouter une succursale"),
                                                QStringLiteral("Enregistrer"));
  auto* nom = new QLineEdit(dlg.d);
  nom->setObjectName(QStringLiteral("nom"));
  nom->setPlaceholderText(QStringLiteral("Nom de la succursale"));
  auto* secteur = succursalesSuccursalPage::choixSecteur(dlg.d, {});
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Nom de la succursale"), nom);
  form->addRow(QStringLiteral("Secteur"), secteur);
  dlg.corps->insertLayout(1, form);
  clavier::premierFocus(dlg.d, nom);
  QPointer<QDialog> d = dlg.d;
  connect(dlg.valider, &QPushButton::clicked, dlg.d, [this, dlg, d, nom, secteur]() mutable {
    if (nom->text().isEmpty()) {
      erreurChamp::montrer(nom, QStringLiteral("Champ requis"));
      return;
    }
    succursalesSuccursalPage::saisie(dlg, nom, secteur);
    lancerTache(
        [](QPointer<SuccursalPage> self, QPointer<QDialog> d, QString n, QString s) -> QCoro::Task<> {
          if (!self) co_return;
          co_await self->_addSuccursal(n, s);
          if (d) d->accept();
        }(this, d, nom->text(), secteur->currentText()),
        QStringLiteral("Ajouter une succursale"));
  });
  dlg.d->open();
}

// Adding and renaming post the branch and refuse it alike; the caller acts only on a yes.
QCoro::Task<bool> SuccursalPage::_posterSuccursale(ChampsFormulaire champs, QString sansReponse,
                                                   QString refus) {
  QPointer<SuccursalPage> self(this);
  const ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(kChemin, champs, kDelaiMs);
  if (!self) co_return false;
  succursalesSuccursalPage::journal(QStringLiteral("Réponse ") + champs.value(0).second +
                                    QStringLiteral(": ") + rep.texte());
  const auto o = succursalesSuccursalPage::objet(rep);
  if (!o) {
    Avis::erreur(sansReponse, Avis::kDureeLongueMs, window());
  } else if (rep.statutHttp != 200) {
    Avis::erreur(QStringLiteral("Erreur serveur (") + QString::number(rep.statutHttp) + QLatin1Char(')'),
                 Avis::kDureeLongueMs, window());
  } else if (!serveur::status(*o)) {
    Avis::erreur(succursalesSuccursalPage::messageOu(*o, refus), Avis::kDureeLongueMs, window());
  } else {
    co_return true;
  }
  co_return false;
}

QCoro::Task<bool> SuccursalPage::_addSuccursal(QString nom, QString secteur) {
  QPointer<SuccursalPage> self(this);
  setOccupe(true);
  if (!_aIdm) {
    Avis::erreur(QStringLiteral("Erreur de connexion au serveur. Vérifier votre connexion internet."),
                 Avis::kDureeLongueMs, window());
    setOccupe(false);
    co_return false;
  }
  const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("add")},
                                {QStringLiteral("nom_succursal"), nom},
                                {QStringLiteral("secteur"), secteur},
                                {QStringLiteral("idm"), _idm}};
  const bool ok = co_await _posterSuccursale(
      champs, QStringLiteral("Erreur de connexion au serveur. Vérifier votre connexion internet."),
      QStringLiteral("Erreur inconnue"));
  if (!self) co_return false;
  if (ok) {
    co_await synchroniserCategories();
    if (!self) co_return true;
    co_await _loadSuccursals();
    if (!self) co_return true;
    Avis::succes(QStringLiteral("Succursale ajoutée avec succès"), Avis::kDureeCourteMs, window());
  }
  setOccupe(false);
  co_return ok;
}

// ---- edit ----

void SuccursalPage::_showEditSuccursalDialog(const Row& s) {
  const QString id = enTexte::champ(s, "id_suc");
  auto dlg = succursalesSuccursalPage::dialogue(this, QStringLiteral("dialogueModifierSuccursale"),
                                                QStringLiteral("Modifier la succursale \n") + id,
                                                QStringLiteral("Modifier"));
  auto* nom = new QLineEdit(enTexte::champ(s, "nom_succursal"), dlg.d);
  nom->setObjectName(QStringLiteral("nom"));
  auto* secteur = succursalesSuccursalPage::choixSecteur(dlg.d, enTexte::champ(s, "secteur"));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Nom"), nom);
  form->addRow(QStringLiteral("Secteur"), secteur);
  dlg.corps->insertLayout(1, form);
  clavier::premierFocus(dlg.d, nom);
  QPointer<QDialog> d = dlg.d;
  connect(dlg.valider, &QPushButton::clicked, dlg.d, [this, dlg, d, nom, secteur, id]() mutable {
    succursalesSuccursalPage::saisie(dlg, nom, secteur);
    lancerTache(
        [](QPointer<SuccursalPage> self, QPointer<QDialog> d, QString id, QString n,
           QString s) -> QCoro::Task<> {
          if (!self) co_return;
          co_await self->_updateSuccursal(id, n, s);
          if (d) d->accept();
        }(this, d, id, nom->text(), secteur->currentText()),
        QStringLiteral("Modifier la succursale"));
  });
  dlg.d->open();
}

QCoro::Task<bool> SuccursalPage::_updateSuccursal(QString id, QString nom, QString secteur) {
  QPointer<SuccursalPage> self(this);
  setOccupe(true);
  // The firm's id lets the server refuse another firm's branch.
  const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("update")},
                                {QStringLiteral("id"), id},
                                {QStringLiteral("nom_succursal"), nom},
                                {QStringLiteral("secteur"), secteur},
                                {QStringLiteral("idm"), _idm}};
  const bool ok = co_await _posterSuccursale(champs, QStringLiteral("Erreur de connexion au serveur"),
                                             QStringLiteral("Erreur mise à jour"));
  if (!self) co_return false;
  if (ok) {
    try {
      DatabaseService::instance().rawUpdate(
          QStringLiteral("UPDATE succursal SET nom_succursal = ?, secteur = ? WHERE id_suc = ?"),
          {nom, secteur, id});
    } catch (const std::exception& e) {
      succursalesSuccursalPage::journal(QStringLiteral("Erreur mise à jour locale: ") + texteErreur(e));
    }
    if (id == _idsuc) {
      auto& p = PreferencesStore::instance();
      p.ecrireEnLot([&] {
        p.setString(QStringLiteral("nomsuccursale"), nom);
        p.setString(QStringLiteral("secteur"), secteur);
      });
    }
    Avis::succes(QStringLiteral("Succursale modifiée"), Avis::kDureeCourteMs, window());
    co_await _loadSuccursals();
    if (!self) co_return true;
  }
  setOccupe(false);
  co_return ok;
}

// ---- switch ----

void SuccursalPage::_showSwitchSuccursalDialog(const Row& s) {
  auto dlg = succursalesSuccursalPage::dialogue(this, QStringLiteral("dialogueBasculerSuccursale"),
                                                QStringLiteral("Basculer vers cette succursale"),
                                                QStringLiteral("Confirmer"));
  auto* question =
      new QLabel(QStringLiteral("Voulez-vous basculer vers \"") + enTexte::champ(s, "nom_succursal") +
                     QStringLiteral("\" ?\nSecteur : ") + enTexte::champ(s, "secteur"),
                 dlg.d);
  question->setObjectName(QStringLiteral("question"));
  question->setTextFormat(Qt::PlainText);
  question->setWordWrap(true);
  dlg.corps->insertWidget(1, question);
  QDialog* d = dlg.d;
  connect(dlg.valider, &QPushButton::clicked, d, [this, d, s] {
    basculer(s);
    d->accept();
  });
  d->open();
}

void SuccursalPage::basculer(const Row& s) {
  _idsuc = SuccursaleSwitcher::retenir(s);
  Avis::succes(QStringLiteral("Succursale changée"), Avis::kDureeCourteMs, window());
  afficher();
}

// ---- import ----

QCoro::Task<> SuccursalPage::synchroniserCategories() {
  QPointer<SuccursalPage> self(this);
  setOccupe(true);
  const ReponseServeur rep = co_await succursalesSuccursalPage::listeServeur(_idm);
  if (!self) co_return;
  const auto o = succursalesSuccursalPage::objet(rep);
  if (!o) {
    Avis::erreur(QStringLiteral("Erreur de connexion"), Avis::kDureeLongueMs, window());
  } else if (rep.statutHttp == 200) {
    const QJsonValue data = serveur::data(*o);
    if (serveur::status(*o) && data.isArray()) {
      try {
        DatabaseService::instance().transaction([&](Executor& db) {
          for (const QJsonValue& v : data.toArray()) {
            const QJsonObject s = v.toObject();
            succursalPage::refleter(db, _idm, serveur::texte(s.value(QStringLiteral("id"))),
                                    serveur::texte(s.value(QStringLiteral("nom_succursal"))),
                                    serveur::texte(s.value(QStringLiteral("secteur"))));
          }
        });
        Avis::succes(QStringLiteral("Synchronisation terminée"), Avis::kDureeCourteMs, window());
      } catch (const std::exception& e) {
        Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), Avis::kDureeLongueMs, window());
      }
      co_await _loadSuccursals();
      if (!self) co_return;
    } else {
      Avis::erreur(succursalesSuccursalPage::messageOu(*o, QStringLiteral("Aucune donnée")),
                   Avis::kDureeLongueMs, window());
    }
  }
  setOccupe(false);
}

// ---- copy ----

void SuccursalPage::_showCopyProductsDialog() {
  auto dlg =
      succursalesSuccursalPage::dialogue(this, QStringLiteral("dialogueCopierProduits"),
                                         QStringLiteral("Copier les produits"), QStringLiteral("Copier"));
  auto* aide = libelle::simple(QStringLiteral("Sélectionnez la source et la cible"), dlg.d, "discret");
  dlg.corps->insertWidget(1, aide);
  auto* form = new QFormLayout;
  QComboBox* choix[2];
  const char* noms[2] = {"source", "cible"};
  const QString libelles[2] = {QStringLiteral("Succursale source"), QStringLiteral("Succursale cible")};
  for (int i = 0; i < 2; ++i) {
    choix[i] = new QComboBox(dlg.d);
    choix[i]->setObjectName(QLatin1String(noms[i]));
    choix[i]->setProperty("fleche", QStringLiteral("propre"));
    choix[i]->setPlaceholderText(libelles[i]);
    for (const Row& s : _liste)
      choix[i]->addItem(enTexte::champ(s, "nom_succursal"), enTexte::champ(s, "id_suc"));
    choix[i]->setCurrentIndex(-1);
    form->addRow(libelles[i], choix[i]);
  }
  dlg.corps->insertLayout(2, form);
  dlg.valider->setEnabled(false);
  QComboBox* source = choix[0];
  QComboBox* cible = choix[1];
  QPushButton* valider = dlg.valider;
  for (QComboBox* c : choix)
    connect(c, &QComboBox::currentIndexChanged, dlg.d, [source, cible, valider] {
      valider->setEnabled(source->currentIndex() >= 0 && cible->currentIndex() >= 0);
    });
  clavier::premierFocus(dlg.d, source);
  QDialog* d = dlg.d;
  connect(valider, &QPushButton::clicked, d, [this, d, source, cible] {
    lancerTache(
        _copyProductsBetweenSuccursals(source->currentData().toString(), cible->currentData().toString()),
        QStringLiteral("Copier les produits"));
    d->accept();
  });
  d->open();
}

namespace succursalesSuccursalPage {
namespace {
// Every product row of a branch in one transaction, written from a worker: the screen stays
// responsive meanwhile. Not a coroutine: no frame holds the job's lambda.
auto copierSurFil(QString source, QString cible, QString utilisateur) {
  static TravailleurBase copieur;
  return copieur.executer([=](ConnexionSqlite& c) {
    c.commencer();
    try {
      const auto copie = succursalPage::copierProduits(c, source, cible, utilisateur);
      c.valider();
      return copie;
    } catch (...) {
      c.annuler();
      throw;
    }
  });
}
}  // namespace
}  // namespace succursalesSuccursalPage

QCoro::Task<> SuccursalPage::_copyProductsBetweenSuccursals(QString source, QString cible) {
  QPointer<SuccursalPage> self(this);
  setCopie(true);
  if (source == cible) {
    Avis::erreur(QStringLiteral("Les succursales doivent être différentes"), Avis::kDureeLongueMs, window());
    setCopie(false);
    co_return;
  }
  try {
    co_await DatabaseService::instance().database();
    if (!self) co_return;
    const QString utilisateur = PreferencesStore::instance().texte(QStringLiteral("id"));
    const auto r = co_await succursalesSuccursalPage::copierSurFil(source, cible, utilisateur);
    if (!self) co_return;
    if (r.sources == 0) {
      Avis::info(QStringLiteral("Aucun produit trouvé dans la source"), Avis::kDureeLongueMs, window());
    } else {
      Avis::succes(QStringLiteral("Copie terminée: ") + QString::number(r.copies) +
                       QStringLiteral(" copiés, ") + QString::number(r.ignores) + QStringLiteral(" ignorés"),
                   Avis::kDureeLongueMs, window());
    }
  } catch (const std::exception& e) {
    if (!self) co_return;
    Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), Avis::kDureeLongueMs, window());
  }
  setCopie(false);
}
