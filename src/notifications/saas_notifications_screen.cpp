#include "notifications/saas_notifications_screen.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>

#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/minuterie.h"
#include "core/taches.h"
#include "notifications/elements_notifications.h"
#include "notifications/saas_feuilles.h"
#include "notifications/saas_icones.h"
#include "ui/anneau.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/saisie.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace {
const std::pair<const char*, const char*> kPresetsSaas[] = {
    {"", "Toutes dates"},        {"today", "Aujourd'hui"},      {"yesterday", "Hier"},
    {"2days", "Il y a 2 jours"}, {"7days", "7 derniers jours"}, {"week", "Cette semaine"},
    {"month", "Ce mois"}};

QStringList listeTexteSaas(const QJsonObject& o, const char* cle) {
  QStringList l;
  for (const QJsonValue& v : o.value(QString::fromLatin1(cle)).toArray()) l << serveur::texte(v);
  return l;
}

QString ventesSaas(const QVariantMap& row) {
  const QVariant v = row.value(QStringLiteral("nb_ventes"));
  return v.isNull() ? QStringLiteral("0") : v.toString();
}

QLabel* grasSaas(const QString& texte, QWidget* parent) {
  QLabel* l = libelle::simple(texte, parent);
  police::gras(l);
  return l;
}

// The name cell of the table, which opens the details.
class CelluleSaas : public QLabel {
 public:
  CelluleSaas(const QString& texte, std::function<void()> ouvrir, QWidget* parent)
      : QLabel(texte, parent), _ouvrir(std::move(ouvrir)) {
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent*) override { _ouvrir(); }

 private:
  std::function<void()> _ouvrir;
};

// The table's grid, its heading row tinted with the brand colour and a line under each row.
class TableSaas : public QWidget {
 public:
  explicit TableSaas(QWidget* parent) : QWidget(parent) {}
  QGridLayout* grille() const { return static_cast<QGridLayout*>(layout()); }

 protected:
  void paintEvent(QPaintEvent*) override {
    auto* g = grille();
    if (!g || g->rowCount() == 0) return;
    QPainter p(this);
    QColor teinte = theme::accent();
    teinte.setAlphaF(theme::estSombre() ? 0.25 : 0.10);
    const QRect entete = g->cellRect(0, 0).united(g->cellRect(0, g->columnCount() - 1));
    p.fillRect(QRect(0, entete.top() - 6, width(), entete.height() + 12), teinte);
    p.setPen(theme::couleurs().separateur);
    for (int r = 1; r < g->rowCount(); ++r) {
      const QRect c = g->cellRect(r, 0);
      if (!c.isValid()) continue;
      p.drawLine(0, c.bottom() + g->verticalSpacing() / 2, width(), c.bottom() + g->verticalSpacing() / 2);
    }
  }
};

QToolButton* boutonIconeSaas(QWidget* parent, IconeSaas icone, const QString& aide, const QString& nom) {
  auto* b = new QToolButton(parent);
  b->setObjectName(nom);
  b->setIcon(iconeSaas(icone, [] { return theme::accent(); }));
  b->setIconSize(QSize(20, 20));
  b->setToolTip(aide);
  b->setAccessibleName(aide);
  b->setAutoRaise(true);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

ConsoleSaas consoleDesFeuilles(SaasNotificationsScreen* ecran) {
  QPointer<SaasNotificationsScreen> console(ecran);
  ConsoleSaas c;
  c.ecran = ecran;
  c.filtres = [console] { return console ? console->_params() : ChampsFormulaire{}; };
  c.message = [console](const QString& texte, const QColor& fond) {
    if (console) console->message(texte, fond);
  };
  c.notifier = [console](QString idm, std::optional<QString> entreprise) {
    if (console) console->_envoyer(idm, entreprise);
  };
  c.idmAdmin = ecran->idmAdmin();
  c.cibles = ecran->cibles();
  return c;
}
}  // namespace

SaasNotificationsScreen::SaasNotificationsScreen(QString idmAdmin, QWidget* parent)
    : QWidget(parent), _idmAdmin(std::move(idmAdmin)) {
  setObjectName(QStringLiteral("SaasNotificationsScreen"));
  const BarreNotifs barre =
      barreNotifs(this, QStringLiteral("barreSaas"), QStringLiteral("Notifications clients SaaS"));
  barre.ligne->setSpacing(4);
  auto* parents = new QToolButton(barre.barre);
  parents->setObjectName(QStringLiteral("notifierParents"));
  parents->setIcon(iconeSaas(IconeSaas::Parents, [] { return QColor(Qt::white); }));
  parents->setIconSize(QSize(24, 24));
  parents->setToolTip(QStringLiteral("Notifier des parents"));
  parents->setAccessibleName(QStringLiteral("Notifier des parents"));
  parents->setAutoRaise(true);
  connect(parents, &QToolButton::clicked, this, &SaasNotificationsScreen::_envoyerParents);
  barre.ligne->addWidget(parents);
  barre.ligne->addSpacing(6);
  logoBarreNotifs(barre, 34);
  auto* racine = barre.racine;

  _debounce = new Minuterie(this);
  connect(_debounce, &Minuterie::ecoulee, this, &SaasNotificationsScreen::_onFilterChanged);

  racine->addWidget(_filtersBar());

  _corps = new QStackedWidget(this);
  _corps->setObjectName(QStringLiteral("corps"));
  racine->addWidget(_corps, 1);
  auto* attente = new QWidget(_corps);
  attente->setObjectName(QStringLiteral("chargement"));
  auto* colAttente = new QVBoxLayout(attente);
  colAttente->addWidget(new Anneau(36, attente), 0, Qt::AlignCenter);
  _corps->addWidget(attente);

  _defilement = defilement::zone(_corps, QStringLiteral("liste"));
  auto* contenu = surface::fond(_defilement, "transparent");
  auto* col = new QVBoxLayout(contenu);
  col->setContentsMargins(12, 8, 12, 88);  // room for the floating button over the last row
  col->setSpacing(8);
  _lignes = new QWidget(contenu);
  _lignes->setObjectName(QStringLiteral("lignes"));
  col->addWidget(_lignes);
  _footer = new QStackedWidget(contenu);
  _footer->setObjectName(QStringLiteral("footer"));
  auto* fin =
      libelle::simple(QStringLiteral("— fin de la liste —"), _footer, "discret", QStringLiteral("finListe"));
  fin->setAlignment(Qt::AlignCenter);
  _footer->addWidget(fin);
  auto* anneauPlus = new QWidget(_footer);
  auto* colPlus = new QVBoxLayout(anneauPlus);
  colPlus->addWidget(new Anneau(24, anneauPlus), 0, Qt::AlignCenter);
  _footer->addWidget(anneauPlus);
  auto* plus = bouton::simple(QStringLiteral("Charger plus"), _footer, "lien", QStringLiteral("chargerPlus"));
  plus->setCursor(Qt::PointingHandCursor);
  connect(plus, &QPushButton::clicked, this, &SaasNotificationsScreen::_loadMore);
  auto* hotePlus = new QWidget(_footer);
  auto* lignePlus = new QHBoxLayout(hotePlus);
  lignePlus->addWidget(plus, 0, Qt::AlignCenter);
  _footer->addWidget(hotePlus);
  _footer->setFixedHeight(48);
  col->addWidget(_footer);
  col->addStretch();
  _defilement->setWidget(contenu);
  _corps->addWidget(_defilement);
  connect(_defilement->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this](int v) { _surDefilement(v, _defilement->verticalScrollBar()->maximum()); });
  connect(_defilement->horizontalScrollBar(), &QScrollBar::valueChanged, this,
          [this](int v) { _surDefilement(v, _defilement->horizontalScrollBar()->maximum()); });

  auto* vide = libelle::simple(QStringLiteral("Aucun abonné pour ce filtre."), _corps, "discret",
                               QStringLiteral("vide"));
  vide->setAlignment(Qt::AlignCenter);
  _corps->addWidget(vide);

  _boutonFlottant = new QPushButton(this);
  _boutonFlottant->setObjectName(QStringLiteral("notifierCibles"));
  _boutonFlottant->setProperty("role", "primaire");
  _boutonFlottant->setProperty("forme", "pilule");
  _boutonFlottant->setIcon(iconeSaas(IconeSaas::Campagne, [] { return QColor(Qt::white); }));
  _boutonFlottant->setIconSize(QSize(22, 22));
  _boutonFlottant->setFixedHeight(52);
  _boutonFlottant->setCursor(Qt::PointingHandCursor);
  connect(_boutonFlottant, &QPushButton::clicked, this, [this] { _envoyer(); });

  clavier::retour(this);
  // Enter reloads at once, without waiting for the search delay.
  clavier::actionPrincipale(this, [this] { _onFilterChanged(); });
  clavier::premierFocus(this, _searchCtrl);
  _enTable = width() >= kLargeurTable;
  _afficher();

  lancerTache(_loadLieux(), QStringLiteral("Console SaaS : lieux"));
  lancerTache(_load(true), QStringLiteral("Console SaaS : liste"));
  lancerTache(_refreshCount(), QStringLiteral("Console SaaS : cibles"));
}

SaasNotificationsScreen::~SaasNotificationsScreen() { _debounce->arreter(); }

QWidget* SaasNotificationsScreen::_filtersBar() {
  auto* barre = new QWidget(this);
  barre->setObjectName(QStringLiteral("filtres"));
  auto* col = disposition::colonne(barre, {12, 10, 12, 6}, 8);

  _searchCtrl = saisie::champ(barre, QStringLiteral("recherche"),
                              QStringLiteral("Rechercher entreprise, idm ou username…"));
  _searchCtrl->setAccessibleName(QStringLiteral("Rechercher entreprise, idm ou username…"));
  _searchCtrl->addAction(iconeSaas(IconeSaas::Recherche), QLineEdit::LeadingPosition);
  _searchCtrl->setMinimumHeight(40);
  auto* effacer = _searchCtrl->addAction(iconeSaas(IconeSaas::Croix), QLineEdit::TrailingPosition);
  effacer->setObjectName(QStringLiteral("effacerRecherche"));
  effacer->setToolTip(QStringLiteral("Effacer"));
  effacer->setVisible(false);
  connect(_searchCtrl, &QLineEdit::textChanged, effacer,
          [effacer](const QString& t) { effacer->setVisible(!t.isEmpty()); });
  connect(_searchCtrl, &QLineEdit::textEdited, this, &SaasNotificationsScreen::surRechercheModifiee);
  connect(effacer, &QAction::triggered, this, [this] {
    _searchCtrl->clear();
    _onFilterChanged();
  });
  col->addWidget(_searchCtrl);

  auto* grille = new QGridLayout;
  grille->setHorizontalSpacing(8);
  grille->setVerticalSpacing(2);
  const auto etiquette = [barre](const QString& t) {
    auto* l = new QLabel(t, barre);
    l->setProperty("role", "petit");
    return l;
  };
  _listePays = _dropdown(QStringLiteral("Pays"), QStringLiteral("pays"));
  _listeEtats = _dropdown(QStringLiteral("État"), QStringLiteral("etat"));
  _listeCommunes = _dropdown(QStringLiteral("Commune"), QStringLiteral("commune"));
  connect(_listePays, &QComboBox::activated, this, [this] { _choisirDropdown(_listePays, _pays); });
  connect(_listeEtats, &QComboBox::activated, this, [this] { _choisirDropdown(_listeEtats, _etat); });
  connect(_listeCommunes, &QComboBox::activated, this,
          [this] { _choisirDropdown(_listeCommunes, _commune); });
  int c = 0;
  for (auto [liste, label] :
       {std::pair{_listePays, "Pays"}, {_listeEtats, "État"}, {_listeCommunes, "Commune"}}) {
    grille->addWidget(etiquette(QString::fromUtf8(label)), 0, c);
    grille->addWidget(liste, 1, c);
    grille->setColumnStretch(c, 1);
    ++c;
  }
  col->addLayout(grille);

  auto* periode = new QGridLayout;
  periode->setHorizontalSpacing(8);
  periode->setVerticalSpacing(2);
  _listePresets = new QComboBox(barre);
  _listePresets->setObjectName(QStringLiteral("preset"));
  _listePresets->setAccessibleName(QStringLiteral("Enregistré"));
  _listePresets->setPlaceholderText(QStringLiteral("Toutes dates"));
  _listePresets->setProperty("fleche", "propre");
  _listePresets->setMinimumHeight(36);
  for (const auto& [valeur, label] : kPresetsSaas)
    _listePresets->addItem(QString::fromUtf8(label), QString::fromLatin1(valeur));
  _listePresets->setCurrentIndex(-1);
  connect(_listePresets, &QComboBox::activated, this,
          [this](int i) { _appliquerPresetSys(_listePresets->itemData(i).toString()); });
  const auto bouton = [this, barre](const QString& nom, bool isDebut) {
    auto* b = new QPushButton(barre);
    b->setObjectName(nom);
    b->setIcon(iconeSaas(IconeSaas::Calendrier));
    b->setMinimumHeight(36);
    b->setMinimumWidth(60);
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    b->setCursor(Qt::PointingHandCursor);
    connect(b, &QPushButton::clicked, this,
            [this, isDebut] { lancerTache(_pickSysDate(isDebut), QStringLiteral("Console SaaS : date")); });
    return b;
  };
  _boutonDu = bouton(QStringLiteral("du"), true);
  _boutonAu = bouton(QStringLiteral("au"), false);
  periode->addWidget(etiquette(QStringLiteral("Enregistré")), 0, 0);
  periode->addWidget(etiquette(QStringLiteral("Période")), 0, 1, 1, 2);
  periode->addWidget(_listePresets, 1, 0);
  periode->addWidget(_boutonDu, 1, 1);
  periode->addWidget(_boutonAu, 1, 2);
  periode->setColumnStretch(0, 3);
  periode->setColumnStretch(1, 2);
  periode->setColumnStretch(2, 2);
  col->addLayout(periode);

  auto* ligneStatut = disposition::ligne(6);
  ligneStatut->addWidget(new IconeVueSaas(
      IconeSaas::Groupe, 18, [] { return theme::accent(); }, barre));
  _statut = new QLabel(barre);
  _statut->setObjectName(QStringLiteral("statut"));
  _statut->setProperty("role", "accent");
  ligneStatut->addWidget(_statut, 1);
  col->addLayout(ligneStatut);
  return barre;
}

QComboBox* SaasNotificationsScreen::_dropdown(const QString& label, const QString& nom) {
  auto* liste = new QComboBox(this);
  liste->setObjectName(nom);
  liste->setAccessibleName(label);
  liste->setPlaceholderText(QStringLiteral("Tous"));
  liste->setProperty("fleche", "propre");
  liste->setMinimumHeight(36);
  liste->setMinimumWidth(60);
  liste->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  liste->setMinimumContentsLength(6);
  _remplirDropdown(liste, {}, {});
  return liste;
}

void SaasNotificationsScreen::_remplirDropdown(QComboBox* liste, const QStringList& options,
                                               const QString& valeur) {
  const QSignalBlocker bloque(liste);
  liste->clear();
  liste->addItem(QStringLiteral("Tous"), QString());
  for (const QString& o : options) liste->addItem(o, o);
  liste->setCurrentIndex(valeur.isEmpty() ? -1 : liste->findData(valeur));
}

void SaasNotificationsScreen::_choisirDropdown(QComboBox* liste, QString& valeur) {
  valeur = liste->currentData().toString();
  if (valeur.isEmpty()) {
    const QSignalBlocker bloque(liste);
    liste->setCurrentIndex(-1);
  }
  _onFilterChanged();
}

ChampsFormulaire SaasNotificationsScreen::_params() const {
  return saasConsole::Filtres{_idmAdmin, _searchCtrl->text(), _pays, _etat, _commune, _sysDebut, _sysFin}
      .champs();
}

void SaasNotificationsScreen::message(const QString& texte, const QColor& fond) {
  BarreMessage::montrer(this, texte, 4000, fond, BarreMessage::Forme::Flottante);
}

void SaasNotificationsScreen::_onFilterChanged() {
  _debounce->arreter();
  lancerTache(_load(true), QStringLiteral("Console SaaS : liste"));
  lancerTache(_refreshCount(), QStringLiteral("Console SaaS : cibles"));
}

void SaasNotificationsScreen::surRechercheModifiee() {
  _debounce->demarrer(horloge::delaiMs(kDelaiRechercheMs));
}

void SaasNotificationsScreen::_appliquerPresetSys(const QString& preset) {
  const auto [debut, fin] = saasConsole::bornesPreset(preset, horloge::maintenant().date());
  _presetSys = preset;
  _sysDebut = debut;
  _sysFin = fin;
  _afficher();
  _onFilterChanged();
}

QCoro::Task<> SaasNotificationsScreen::_pickSysDate(bool isDebut) {
  QPointer<SaasNotificationsScreen> self(this);
  const QDate aujourdhui = horloge::maintenant().date();
  const QDate lue = QDate::fromString(isDebut ? _sysDebut : _sysFin, formatsDate::kJourStocke);
  const std::optional<QDate> choisie = co_await dialogueDate::choisir(
      this, isDebut ? QStringLiteral("Du") : QStringLiteral("Au"), lue.isValid() ? lue : aujourdhui,
      QDate(2018, 1, 1), QDate(aujourdhui.year() + 1, 12, 31));
  if (!self || !choisie) co_return;
  _presetSys.clear();
  (isDebut ? _sysDebut : _sysFin) = saasConsole::fmtSys(*choisie);
  _afficher();
  _onFilterChanged();
}

QCoro::Task<> SaasNotificationsScreen::_loadLieux() {
  QPointer<SaasNotificationsScreen> self(this);
  const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("lieux")},
                                {QStringLiteral("idm_admin"), _idmAdmin}};
  ReponseServeur r = co_await ServeurClient::instance().postFormulaire(saasConsole::kChemin, champs);
  if (!self || !r.lireJson() || !serveur::status(r.json)) co_return;
  _paysListe = listeTexteSaas(r.json, "pays");
  _etatsListe = listeTexteSaas(r.json, "etats");
  _communesListe = listeTexteSaas(r.json, "communes");
  _remplirDropdown(_listePays, _paysListe, _pays);
  _remplirDropdown(_listeEtats, _etatsListe, _etat);
  _remplirDropdown(_listeCommunes, _communesListe, _commune);
}

QCoro::Task<> SaasNotificationsScreen::_load(bool reset) {
  QPointer<SaasNotificationsScreen> self(this);
  if (_loading) {
    // A filter change is kept for when this load ends; a next page is dropped.
    if (reset) {
      _resetEnAttente = true;
      ++_generation;
    }
    co_return;
  }
  _loading = true;
  if (reset) {
    _page = 0;
    _items.clear();
    _afficherLignes(true);
  }
  _afficher();
  const quint64 generation = _generation;
  const int page = _page + 1;
  ChampsFormulaire champs = _params();
  champs.append({QStringLiteral("action"), QStringLiteral("list")});
  champs.append({QStringLiteral("page"), QString::number(page)});
  champs.append({QStringLiteral("per_page"), QString::number(saasConsole::kParPage)});
  ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
      saasConsole::kChemin, champs, horloge::delaiMs(saasConsole::kDelaiListeMs));
  if (!self) co_return;
  if (generation == _generation) {
    bool lisible = r.lireJson();
    QList<QVariantMap> lignes;
    if (lisible && serveur::status(r.json)) {
      const QJsonValue data = r.json.value(QStringLiteral("data"));
      lisible = data.isArray() || data.isUndefined() || data.isNull();
      for (const QJsonValue& v : data.toArray()) {
        if (!v.isObject()) {
          lisible = false;
          break;
        }
        lignes << v.toObject().toVariantMap();
      }
      if (lisible) {
        _items += lignes;
        _page = page;
        _total = saasConsole::entier(r.json.value(QStringLiteral("total")))
                     .value_or(r.json.contains(QStringLiteral("total")) ? _items.size() : 0);
        _afficherLignes(false);
      }
    }
    if (!lisible) message(QStringLiteral("Chargement impossible."), theme::kRougeErreur);
  }
  _loading = false;
  _afficher();
  if (_resetEnAttente) {
    _resetEnAttente = false;
    lancerTache(_load(true), QStringLiteral("Console SaaS : liste"));
  }
}

void SaasNotificationsScreen::_loadMore() {
  if (_loadingMore || _items.size() >= _total) return;
  lancerTache(_loadMoreTache(), QStringLiteral("Console SaaS : page suivante"));
}

QCoro::Task<> SaasNotificationsScreen::_loadMoreTache() {
  QPointer<SaasNotificationsScreen> self(this);
  _loadingMore = true;
  _afficherFooter();
  co_await _load();
  if (!self) co_return;
  _loadingMore = false;
  _afficherFooter();
}

QCoro::Task<> SaasNotificationsScreen::_refreshCount() {
  QPointer<SaasNotificationsScreen> self(this);
  const quint64 demande = ++_demandesCompte;
  ChampsFormulaire champs = _params();
  champs.append({QStringLiteral("action"), QStringLiteral("count")});
  ReponseServeur r = co_await ServeurClient::instance().postFormulaire(saasConsole::kChemin, champs);
  // Counts may overlap: only the one for the latest filters is shown.
  if (!self || demande != _demandesCompte || !r.lireJson() || !serveur::status(r.json)) co_return;
  _cibles = saasConsole::entier(r.json.value(QStringLiteral("total"))).value_or(0);
  _afficher();
}

void SaasNotificationsScreen::_surDefilement(int valeur, int maximum) {
  if (valeur >= maximum - 200) _loadMore();
}

void SaasNotificationsScreen::_afficher() {
  const QSignalBlocker bloque(_listePresets);
  _listePresets->setCurrentIndex(_presetSys.isEmpty() ? -1 : _listePresets->findData(_presetSys));
  for (auto [b, valeur, mot] : {std::tuple{_boutonDu, _sysDebut, "Du"}, {_boutonAu, _sysFin, "Au"}}) {
    const QString t = valeur.isEmpty() ? QString::fromUtf8(mot) : valeur;
    b->setToolTip(t);
    b->setAccessibleName(t);
    b->setText(b->fontMetrics().elidedText(t, Qt::ElideRight, qMax(24, b->width() - 44)));
  }
  _statut->setText(QString::number(_cibles) + QStringLiteral(" cible(s) · ") + QString::number(_total) +
                   QStringLiteral(" affichable(s)"));
  _corps->setCurrentIndex(_loading && _items.isEmpty() ? 0 : !_items.isEmpty() ? 1 : 2);
  _boutonFlottant->setText(QStringLiteral("Notifier ") + QString::number(_cibles) +
                           QStringLiteral(" cible(s)"));
  _boutonFlottant->setVisible(_cibles >= 1);
  _placerBoutonFlottant();
  _afficherFooter();
}

void SaasNotificationsScreen::_afficherFooter() {
  _footer->setCurrentIndex(_items.size() >= _total ? 0 : _loadingMore ? 1 : 2);
}

void SaasNotificationsScreen::_afficherLignes(bool reconstruire) {
  if (reconstruire || !_lignes->layout()) {
    delete _lignes->layout();
    for (QWidget* w : _lignes->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete w;
    _lignesConstruites = 0;
    _colonneCartes = nullptr;
    _grilleTable = nullptr;
    auto* hote = disposition::colonne(_lignes, {}, 8);
    if (_enTable) {
      auto* table = new TableSaas(_lignes);
      table->setObjectName(QStringLiteral("table"));
      _grilleTable = new QGridLayout(table);
      _grilleTable->setContentsMargins(12, 10, 12, 6);
      _grilleTable->setHorizontalSpacing(18);
      _grilleTable->setVerticalSpacing(14);
      int c = 0;
      for (const char* titre : {"Entreprise", "idm", "Ventes", "Pays", "Actions"}) {
        auto* t = grasSaas(QString::fromUtf8(titre), table);
        t->setObjectName(QStringLiteral("entete"));
        _grilleTable->addWidget(t, 0, c++);
      }
      _grilleTable->setColumnStretch(0, 3);
      _grilleTable->setColumnStretch(3, 1);
      table->setMinimumWidth(kLargeurTable - 40);
      hote->addWidget(table);
    } else {
      _colonneCartes = hote;
    }
  }
  for (; _lignesConstruites < _items.size(); ++_lignesConstruites) {
    const QVariantMap& row = _items.at(_lignesConstruites);
    if (_grilleTable)
      _ligneTable(row, _lignesConstruites + 1);
    else
      _colonneCartes->addWidget(_carte(row));
  }
}

QWidget* SaasNotificationsScreen::_carte(const QVariantMap& row) {
  auto* carte = new CarteActionNotifs([this, row] { _detail(row); }, _lignes);
  carte->setObjectName(QStringLiteral("carte"));
  carte->setProperty("role", "carte");
  carte->setAttribute(Qt::WA_StyledBackground);
  auto* ligne = disposition::ligne(carte, {14, 10, 10, 10}, 10);
  auto* col = disposition::colonne(2);
  const QString nom = enTexte::champ(row, "entreprise");
  const QString idm = enTexte::champ(row, "idm");
  auto* titre = grasSaas(nom.isEmpty() ? QStringLiteral("idm ") + idm : nom, carte);
  titre->setObjectName(QStringLiteral("nomCarte"));
  col->addWidget(titre);
  auto* lieu = new QLabel(QStringLiteral("idm ") + idm + QStringLiteral(" · ") + enTexte::champ(row, "pays") +
                              QLatin1Char(' ') + enTexte::champ(row, "commune"),
                          carte);
  lieu->setObjectName(QStringLiteral("lieuCarte"));
  lieu->setTextFormat(Qt::PlainText);
  lieu->setProperty("role", "discret");
  col->addWidget(lieu);
  auto* ventes = libelle::simple(ventesSaas(row) + QStringLiteral(" vente(s)"), carte, {},
                                 QStringLiteral("ventesCarte"));
  col->addWidget(ventes);
  ligne->addLayout(col, 1);
  auto* notifier = new QPushButton(iconeSaas(IconeSaas::Envoyer, [] { return theme::accent(); }),
                                   QStringLiteral("Notifier"), carte);
  notifier->setObjectName(QStringLiteral("notifierCarte"));
  notifier->setProperty("role", "secondaire");
  notifier->setCursor(Qt::PointingHandCursor);
  const std::optional<QString> entreprise =
      row.value(QStringLiteral("entreprise")).isNull() ? std::nullopt : std::optional<QString>(nom);
  connect(notifier, &QPushButton::clicked, this, [this, idm, entreprise] { _envoyer(idm, entreprise); });
  ligne->addWidget(notifier, 0, Qt::AlignVCenter);
  return carte;
}

void SaasNotificationsScreen::_ligneTable(const QVariantMap& row, int rang) {
  QWidget* table = _grilleTable->parentWidget();
  const QString nom = enTexte::champ(row, "entreprise");
  const QString idm = enTexte::champ(row, "idm");
  auto* cellule = new CelluleSaas(
      nom, [this, row] { _detail(row); }, table);
  cellule->setObjectName(QStringLiteral("nomTable"));
  _grilleTable->addWidget(cellule, rang, 0);
  int c = 1;
  for (const QString& t : {idm, ventesSaas(row), enTexte::champ(row, "pays")}) {
    auto* l = libelle::simple(t, table);
    _grilleTable->addWidget(l, rang, c++);
  }
  auto* actions = new QWidget(table);
  auto* ligne = disposition::ligne(actions, {}, 2);
  auto* detail =
      boutonIconeSaas(actions, IconeSaas::Info, QStringLiteral("Détail"), QStringLiteral("detailTable"));
  connect(detail, &QToolButton::clicked, this, [this, row] { _detail(row); });
  auto* notifier = boutonIconeSaas(actions, IconeSaas::Envoyer, QStringLiteral("Notifier"),
                                   QStringLiteral("notifierTable"));
  const std::optional<QString> entreprise =
      row.value(QStringLiteral("entreprise")).isNull() ? std::nullopt : std::optional<QString>(nom);
  connect(notifier, &QToolButton::clicked, this, [this, idm, entreprise] { _envoyer(idm, entreprise); });
  ligne->addWidget(detail);
  ligne->addWidget(notifier);
  _grilleTable->addWidget(actions, rang, c);
}

void SaasNotificationsScreen::_detail(const QVariantMap& row) {
  _ouvrirFeuille(new FeuilleDetailSaas(consoleDesFeuilles(this), row));
}

void SaasNotificationsScreen::_envoyer(const std::optional<QString>& idm,
                                       const std::optional<QString>& entreprise) {
  _ouvrirFeuille(new FeuilleMessageSaas(consoleDesFeuilles(this), idm, entreprise));
}

void SaasNotificationsScreen::_envoyerParents() {
  _ouvrirFeuille(new FeuilleParentsSaas(consoleDesFeuilles(this)));
}

void SaasNotificationsScreen::_ouvrirFeuille(FeuilleSaas* feuille) { feuille->ouvrir(); }

void SaasNotificationsScreen::_placerBoutonFlottant() {
  _boutonFlottant->adjustSize();
  _boutonFlottant->move(width() - _boutonFlottant->width() - 20, height() - _boutonFlottant->height() - 20);
  _boutonFlottant->raise();
}

void SaasNotificationsScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const bool table = width() >= kLargeurTable;
  if (table != _enTable) {
    _enTable = table;
    _afficherLignes(true);
  }
  _afficher();
}
