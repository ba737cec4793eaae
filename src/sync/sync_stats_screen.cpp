/*
 * Shows what this device still has to send to the server and lets the user send it, force a
 * period, or import one. The constructor builds the fixed frame and connects the signals; _load
 * then reads the preferences, fills both tabs and starts the count refreshes. A status change of
 * the sync engine rebuilds the whole send tab, while the quarantine and stock gap signals swap
 * only their own card. The import tab is filled once and afterwards only its button changes.
 * Coroutines that touch the screen after an await hold a QPointer to it and stop if it is gone.
 */
#include "sync/sync_stats_screen.h"

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/conflits_ouverts.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/minuterie.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "sync/auto_sync_service.h"
#include "sync/envoi_sync_dialog.h"
#include "sync/periode_dialogs.h"
#include "sync/stock_reconciliation_service.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/icone_theme.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace {
// Shared by the tab strip and the page bodies, so that both keep the same edges on a wide window.
constexpr int kLargeurMaxStats = 760;
// How long the import button stays blocked after a launch; it does not measure the import.
constexpr int kDureeImportMs = 3000;
constexpr int kDureeAvisImportMs = 4000;

// A cloud with an arrow going up (send) or down (receive).
QIcon iconeNuageStats(bool monter, std::function<QColor()> couleur = {}) {
  return iconeTheme(
      [monter](QPainter& g, const QSizeF& t, const QColor& c) {
        // The drawing uses a 40 by 40 grid. For a 32 by 32 icon the factor is 0.8, so the pen of 3
        // units comes out 2.4 wide.
        g.scale(t.width() / 40, t.height() / 40);
        g.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.setBrush(Qt::NoBrush);
        QPainterPath nuage;
        nuage.moveTo(11, 29);
        // A negative sweep runs clockwise in Qt: the three arcs trace the left lobe, the top and
        // the right lobe in turn, and arcTo joins them with straight lines.
        nuage.arcTo(QRectF(3, 17, 14, 12), 270, -180);
        nuage.arcTo(QRectF(10, 8, 18, 18), 160, -150);
        nuage.arcTo(QRectF(25, 16, 12, 13), 90, -180);
        // The outline is left open at the base between x = 11 and x = 29, which makes room for the
        // arrow's shaft at x = 20.
        nuage.lineTo(29, 29);
        g.drawPath(nuage);
        g.drawLine(QPointF(20, 18), QPointF(20, 36));
        if (monter)
          g.drawPolyline(QPolygonF({QPointF(15, 23), QPointF(20, 18), QPointF(25, 23)}));
        else
          g.drawPolyline(QPolygonF({QPointF(15, 31), QPointF(20, 36), QPointF(25, 31)}));
      },
      std::move(couleur));
}

// A boxed card whose border and bold lines take the colour of its kind.
QFrame* carteStats(QWidget* parent, const char* nom, const QString& genre) {
  auto* c = new QFrame(parent);
  c->setObjectName(QString::fromLatin1(nom));
  c->setAttribute(Qt::WA_StyledBackground);
  // Qt style sheets do not re-evaluate property selectors by themselves when a property changes,
  // so the kind is set at creation and a card that changes kind is built anew.
  c->setProperty("role", "etat");
  c->setProperty("genre", genre);
  return c;
}

// A card's line, in the colour of its kind.
QLabel* etatStats(const QString& t, QWidget* parent, const QString& genre, const char* nom) {
  QLabel* l = libelle::enveloppe(t, parent, "etat-texte", QString::fromLatin1(nom));
  l->setProperty("genre", genre);
  return l;
}

// Built outside the coroutine: a frame may not hold a lambda's type.
std::function<QCoro::Task<>()> lanceurExportForce(QDate debut, QDate fin) {
  // The dates are copied into the closure, so the launcher can run later without relying on the
  // caller's variables.
  return [debut, fin] { return AutoSyncService::instance().exportForce(debut, fin); };
}

// French plural: 0 and 1 keep the singular, the "s" starts at 2. The word is read as UTF-8 because
// callers pass accented text.
QString plurielStats(int n, const char* mot) {
  return QString::fromUtf8(mot) + (n >= 2 ? QStringLiteral("s") : QString());
}

// The way to the firm's once-only conflicts, which the server alone lists.
QWidget* carteConflitsStats(QWidget* parent) {
  QFrame* c = carteStats(parent, "carteConflits", QStringLiteral("info"));
  auto* l = disposition::colonne(c, {16, 14, 16, 14});
  auto* haut = new QHBoxLayout;
  QLabel* titre =
      etatStats(QStringLiteral("Conflits entre postes"), c, QStringLiteral("info"), "texteConflits");
  titre->setProperty("role", "sous-titre");
  haut->addWidget(titre, 1);
  auto* b = bouton::simple(QStringLiteral("Voir"), c, "secondaire", QStringLiteral("ouvrirConflits"));
  // The card is the context object, so the connection ends with it when the tab is rebuilt.
  QObject::connect(b, &QPushButton::clicked, c, [c] {
    if (auto* nav = Navigateur::de(c)) nav->push(QStringLiteral("ConflitsScreen"));
  });
  haut->addWidget(b);
  l->addLayout(haut);
  // The count the receptions bring, followed as it changes.
  QLabel* compte = libelle::gras(ConflitsOuverts::enMots(ConflitsOuverts::nombre()), c);
  compte->setObjectName(QStringLiteral("compteConflits"));
  // The label is the context object: ConflitsOuverts outlives the card, and without this link its
  // signal would reach a label already destroyed.
  QObject::connect(&ConflitsOuverts::instance(), &ConflitsOuverts::change, compte,
                   [compte](int n) { compte->setText(ConflitsOuverts::enMots(n)); });
  l->addWidget(compte);
  l->addWidget(libelle::enveloppe(
      QStringLiteral(
          "Un paiement, un siège ou un départ fait sur deux postes hors connexion : le serveur garde "
          "le premier et liste le second jusqu'à ce qu'il soit réglé."),
      c, "discret"));
  return c;
}
}  // namespace

// Builds the bar, the tabs and two empty scrolling pages, then connects the signals. The content
// comes last, from _load, since it needs the page layouts created here.
SyncStatsScreen::SyncStatsScreen(int ongletInitial, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SyncStatsScreen"));
  setAutoFillBackground(true);
  auto* racine = disposition::colonne(this, {}, 0);

  auto* barre = surface::fondPeint(this, "barre");
  auto* lb = disposition::colonne(barre, {8, 8, 12, 4}, 4);
  auto* haut = new QHBoxLayout;
  auto* retour = bouton::outil(QStringLiteral("←"), QStringLiteral("Retour"), barre,
                               QStringLiteral("retourStats"), "retour");
  connect(retour, &QToolButton::clicked, this, [this] {
    if (auto* nav = Navigateur::de(this)) nav->back();
  });
  haut->addWidget(retour);
  auto* titres = disposition::colonne(0);
  titres->addWidget(
      libelle::enveloppe(QStringLiteral("Données en ligne"), barre, "titre", QStringLiteral("titreStats")));
  // Left empty here; _load writes the branch name and hides the line when there is none.
  _sousTitre = libelle::enveloppe(QString(), barre, "petit", QStringLiteral("succursaleStats"));
  titres->addWidget(_sousTitre);
  haut->addLayout(titres, 1);
  auto* actualiser = bouton::outil(QStringLiteral("⟳"), QStringLiteral("Actualiser (F5)"), barre,
                                   QStringLiteral("actualiserStats"));
  actualiser->setShortcut(QKeySequence(Qt::Key_F5));
  actualiser->setAutoRaise(true);
  connect(actualiser, &QToolButton::clicked, this,
          [this] { lancerTache(_actualiser(), QStringLiteral("Données en ligne : actualiser")); });
  haut->addWidget(actualiser);
  auto* logo = new QLabel(barre);
  logo->setObjectName(QStringLiteral("logoProduit"));
  logo->setPixmap(QIcon(QStringLiteral(":/images/logomeruva_sombre.svg")).pixmap(QSize(96, 32)));
  haut->addWidget(logo);
  lb->addLayout(haut);
  lb->addSpacing(4);
  racine->addWidget(barre);

  // The two tabs, in a tinted strip as wide as the body.
  auto* panneau = surface::fondPeint(this, "panneau", QStringLiteral("panneauOnglets"));
  panneau->setMaximumWidth(kLargeurMaxStats);
  auto* lo = disposition::ligne(panneau, {4, 4, 4, 0});
  _onglets = new QTabBar(panneau);
  _onglets->setObjectName(QStringLiteral("ongletsStats"));
  _onglets->setExpanding(true);
  _onglets->setDrawBase(false);
  _onglets->setDocumentMode(true);
  _onglets->setIconSize(QSize(22, 22));
  const auto lien = [] { return theme::couleurs().lien; };
  _onglets->addTab(iconeNuageStats(true, lien), QStringLiteral("Exporter"));
  _onglets->addTab(iconeNuageStats(false, lien), QStringLiteral("Importer"));
  lo->addWidget(_onglets);
  auto* bande = disposition::ligne(nullptr, {16, 12, 16, 0});
  // The side stretches take only what the panel cannot use beyond its maximum width. With 1000
  // pixels, less 32 of margins, 968 remain: the panel gets 760 and about 104 stay free on each
  // side.
  bande->addStretch(0);
  bande->addWidget(panneau, 1);
  bande->addStretch(0);
  racine->addLayout(bande);

  _pile = new QStackedWidget(this);
  // Creates the page of each tab in the order of the tabs, so that a tab's index is also its
  // page's index. The layouts stored in _export and _import belong to the page bodies, which later
  // code reaches through parentWidget().
  for (QVBoxLayout** colonne : {&_export, &_import}) {
    auto* defile = defilement::zone(_pile);
    auto* fond = surface::fond(defile, "transparent");
    auto* centre = disposition::ligne(fond, {16, 14, 16, 16});
    auto* corps = surface::fond(fond, "transparent");
    corps->setMaximumWidth(kLargeurMaxStats);
    *colonne = new QVBoxLayout(corps);
    (*colonne)->setContentsMargins(0, 0, 0, 0);
    (*colonne)->setSpacing(12);
    centre->addStretch(0);
    centre->addWidget(corps, 1);
    centre->addStretch(0);
    defile->setWidget(fond);
    _pile->addWidget(defile);
  }
  _pile->widget(0)->setObjectName(QStringLiteral("ongletExporter"));
  _pile->widget(1)->setObjectName(QStringLiteral("ongletImporter"));
  racine->addWidget(_pile, 1);
  connect(_onglets, &QTabBar::currentChanged, _pile, &QStackedWidget::setCurrentIndex);
  // An index out of range falls back to the nearest tab: -1 opens the send tab, 5 the import tab.
  _onglets->setCurrentIndex(std::clamp(ongletInitial, 0, 1));
  // Set explicitly, because currentChanged is not emitted when the requested tab is already the
  // current one.
  _pile->setCurrentIndex(_onglets->currentIndex());

  auto& moteur = AutoSyncService::instance();
  connect(&moteur, &AutoSyncService::statusChange, this, [this] { _exportTab(); });
  // The new card is built with the old one's parent, then takes its place in the layout, so the
  // rest of the tab is left alone.
  connect(&moteur, &AutoSyncService::quarantaineChangee, this,
          [this] { remplacerCarte(_quarantaine, _carteQuarantaine(_quarantaine->parentWidget())); });
  connect(&StockReconciliationService::instance(), &StockReconciliationService::ecartsChange, this,
          [this] { remplacerCarte(_ecarts, _carteEcartsStock(_ecarts->parentWidget())); });

  clavier::premierFocus(this, _onglets);
  clavier::retour(this);
  _load();
}

int SyncStatsScreen::onglet() const { return _onglets->currentIndex(); }

// _importTab appends to its layout without clearing it, so running this a second time would double
// the content of the import tab.
void SyncStatsScreen::_load() {
  const PreferencesStore& p = PreferencesStore::instance();
  _secteur = p.texte(QStringLiteral("secteur"));
  _nomSuccursale = preference::nomSuccursale();
  _enLigne = p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");
  _sousTitre->setText(QStringLiteral("Succursale : ") + _nomSuccursale);
  _sousTitre->setVisible(!_nomSuccursale.isEmpty());
  // The send tab has to exist before the refreshes below are started: the quarantine and gap
  // handlers dereference the cards it creates.
  _exportTab();
  _importTab();
  auto& moteur = AutoSyncService::instance();
  // Not awaited: the tab first shows the counts already known and is rebuilt when the engine
  // reports a change.
  lancerTache(moteur.refreshCounts(), QStringLiteral("Données en ligne : comptes"));
  // The lambda wraps the call into a task without a result. It captures nothing, which matters:
  // the closure is a temporary and may be gone while its coroutine is still suspended.
  lancerTache([]() -> QCoro::Task<> { co_await AutoSyncService::instance().rafraichirQuarantaine(); }(),
              QStringLiteral("Données en ligne : quarantaine"));
}

void SyncStatsScreen::remplacerCarte(QWidget*& carte, QWidget* nouvelle) {
  // With no card in place the new one is only stored, and the caller adds it to a layout, as
  // _exportTab does.
  if (!carte) {
    carte = nouvelle;
    return;
  }
  if (auto* l = carte->parentWidget() ? carte->parentWidget()->layout() : nullptr)
    delete l->replaceWidget(carte, nouvelle);  // the old item is ours to free
  carte->hide();
  // Detached at once, so lookups among the parent's children no longer find it. With no parent
  // left to free it, deleteLater does so once control returns to the event loop.
  carte->setParent(nullptr);
  carte->deleteLater();
  carte = nouvelle;
  // A widget added to a parent already on screen starts hidden and needs show(). A card marked
  // "masquee" has nothing to say and stays hidden.
  if (!nouvelle->property("masquee").toBool()) nouvelle->show();
}

// Rebuilt at each change of the engine's status: widgets go with deleteLater, as the button that
// started the change may still be in its own click.
void SyncStatsScreen::_exportTab() {
  QWidget* hote = _export->parentWidget();
  // Found by name among the direct children only. There is none on the first call, and every step
  // that deals with the old content is then skipped.
  QWidget* garde = hote->findChild<QWidget*>(QStringLiteral("contenuExporter"), Qt::FindDirectChildrenOnly);
  // The focused widget is about to be destroyed, so its object name is kept and looked up again in
  // the new content. Without this, each status change would take the keyboard focus away from the
  // user.
  const bool focusDedans = garde && garde->isAncestorOf(QApplication::focusWidget());
  const QString nomFocus = focusDedans ? QApplication::focusWidget()->objectName() : QString();
  if (garde) {
    _export->removeWidget(garde);
    garde->hide();
    garde->setParent(nullptr);
    garde->deleteLater();
  }
  // Both cards are children of the content just dropped. Clearing the pointers makes
  // remplacerCarte store the new cards instead of trying to replace them in the old layout.
  _quarantaine = _ecarts = nullptr;
  auto* contenu = surface::fond(hote, "transparent", QStringLiteral("contenuExporter"));
  auto* l = disposition::colonne(contenu, {}, 12);
  if (_enLigne)
    l->addWidget(libelle::enveloppe(
        QStringLiteral(
            "Mode 100% internet actif : vos opérations sont déjà enregistrées directement en ligne. Cet "
            "écran sert surtout à pousser d'anciennes données locales ou à en importer."),
        contenu, "encadre", QStringLiteral("noteEnLigne")));
  l->addWidget(_carteTotal(contenu));
  l->addWidget(_carteBouton(contenu));
  l->addWidget(_carteBoutonForce(contenu));
  // Added to the layout even when hidden, so that the card already has its place when a later
  // signal replaces it with a visible one.
  remplacerCarte(_quarantaine, _carteQuarantaine(contenu));
  l->addWidget(_quarantaine);
  remplacerCarte(_ecarts, _carteEcartsStock(contenu));
  l->addWidget(_ecarts);
  l->addWidget(carteConflitsStats(contenu));
  l->addWidget(libelle::enveloppe(QStringLiteral("Détail par table"), contenu, "sous-titre",
                                  QStringLiteral("titreDetail")));
  // Tables come in the order of the sector's register; those without a known count give no row.
  for (const FicheSync& entree : registreSync::pourSecteur(_secteur))
    if (QWidget* ligne = _ligneTable(entree, contenu)) l->addWidget(ligne);
  l->addStretch(1);
  _export->addWidget(contenu);
  // A button that came back disabled does not get the focus. When a send starts from
  // "toutEnvoyer", for instance, the rebuilt button is disabled and is passed over.
  if (!nomFocus.isEmpty())
    if (auto* w = contenu->findChild<QWidget*>(nomFocus); w && w->isEnabled()) w->setFocus();
}

// Sums up the engine's status as it is at this moment. It does not update itself: a new status
// produces a new card through _exportTab.
QWidget* SyncStatsScreen::_carteTotal(QWidget* parent) {
  const SyncStatus& s = AutoSyncService::instance().status();
  const int n = s.pendingTotal;
  const QString genre = n == 0 ? QStringLiteral("succes") : QStringLiteral("attention");
  QFrame* c = carteStats(parent, "carteTotal", genre);
  auto* l = disposition::colonne(c, {16, 14, 16, 14});
  auto* haut = new QHBoxLayout;
  auto* icone = new QLabel(c);
  icone->setObjectName(QStringLiteral("iconeTotal"));
  // The same test picks the colour and the arrow: nothing pending gives the success colour with
  // the arrow down, otherwise the warning colour with the arrow up.
  const QColor couleur = n == 0 ? theme::couleurs().succes : theme::couleurs().attention;
  icone->setPixmap(iconeNuageStats(n > 0, [couleur] { return couleur; }).pixmap(QSize(32, 32)));
  haut->addWidget(icone);
  // For n = 3 this reads "3 enregistrements non envoyés", for n = 1 "1 enregistrement non envoyé".
  const QString texte = n == 0 ? QStringLiteral("Tout est envoyé en ligne")
                               : QStringLiteral("%1 %2 %3")
                                     .arg(n)
                                     .arg(plurielStats(n, "enregistrement"), plurielStats(n, "non envoyé"));
  haut->addWidget(etatStats(texte, c, genre, "texteTotal"), 1);
  l->addLayout(haut);
  // A missing time and a time of 0 both read "Jamais". The optional is dereferenced only in the
  // other branch, where it must hold a value.
  l->addWidget(libelle::enveloppe(
      QStringLiteral("Dernier envoi réussi : ") +
          (s.lastOkMs.value_or(0) == 0
               ? QStringLiteral("Jamais")
               : formatsDate::moment(QDateTime::fromMSecsSinceEpoch(*s.lastOkMs).toLocalTime())),
      c, {}, QStringLiteral("dernierEnvoi")));
  if (s.running) {
    auto* enCours = new QHBoxLayout;
    enCours->addWidget(new Anneau(16, c));
    enCours->addWidget(
        libelle::enveloppe(QStringLiteral("Envoi en cours…"), c, "discret", QStringLiteral("envoiEnCours")),
        1);
    l->addLayout(enCours);
  }
  return c;
}

// Label, state and icon are settled when the button is built; the rebuild at each status change is
// what switches it between ready and busy.
QWidget* SyncStatsScreen::_carteBouton(QWidget* parent) {
  const bool running = AutoSyncService::instance().status().running;
  auto* b = new QPushButton(
      running ? QStringLiteral("Veuillez patienter…") : QStringLiteral("Tout envoyer maintenant"), parent);
  b->setObjectName(QStringLiteral("toutEnvoyer"));
  b->setProperty("role", "primaire");
  b->setMinimumHeight(44);
  b->setEnabled(!running);
  if (running) {
    // The ring sits in a layout inside the button itself, at the left where the icon would
    // otherwise be.
    auto* h = disposition::ligne(b, {14, 0, 0, 0});
    auto* a = new Anneau(16, b);
    a->setCouleur(Qt::white);
    h->addWidget(a);
    h->addStretch();
  } else {
    b->setIcon(iconeNuageStats(true, [] { return QColor(Qt::white); }));
  }
  connect(b, &QPushButton::clicked, this,
          [this] { lancerTache(_toutEnvoyer(), QStringLiteral("Données en ligne : tout envoyer")); });
  return b;
}

QWidget* SyncStatsScreen::_carteBoutonForce(QWidget* parent) {
  auto* b = bouton::simple(QStringLiteral("Envoi forcé (période)"), parent, "secondaire",
                           QStringLiteral("envoiForce"), 40);
  // Blocked during any send, like the main button, so that a forced send is not started on top of
  // one in progress.
  b->setEnabled(!AutoSyncService::instance().status().running);
  connect(b, &QPushButton::clicked, this,
          [this] { lancerTache(_lancerEnvoiForce(), QStringLiteral("Données en ligne : envoi forcé")); });
  return b;
}

// Always returns a card, even with nothing in quarantine, because the signal handler needs a
// widget whose parent and position the next card can take over.
QWidget* SyncStatsScreen::_carteQuarantaine(QWidget* parent) {
  const int n = AutoSyncService::quarantaine();
  QFrame* c = carteStats(parent, "carteQuarantaine", QStringLiteral("erreur"));
  if (n < 1) {
    // The property repeats what hide() does so that remplacerCarte can tell a deliberately hidden
    // card from one not shown yet.
    c->setProperty("masquee", true);
    c->hide();
    return c;
  }
  auto* l = disposition::colonne(c, {16, 14, 16, 14});
  // For n = 2 the line reads "2 lignes refusées par le serveur": noun and participle both take the
  // plural.
  l->addWidget(etatStats(QStringLiteral("⚠  %1 %2 %3 par le serveur")
                             .arg(n)
                             .arg(plurielStats(n, "ligne"), plurielStats(n, "refusée")),
                         c, QStringLiteral("erreur"), "texteQuarantaine"));
  l->addWidget(
      libelle::enveloppe(QStringLiteral("Comptées dans le stock local mais absentes en ligne. Relancer après "
                                        "correction (voir le journal de synchronisation)."),
                         c, "discret"));
  auto* b = bouton::simple(QStringLiteral("Relancer"), c, "danger", QStringLiteral("relancerQuarantaine"));
  connect(b, &QPushButton::clicked, this,
          [this] { lancerTache(_relancerQuarantaine(), QStringLiteral("Données en ligne : relancer")); });
  l->addWidget(b, 0, Qt::AlignLeft);
  return c;
}

// Unlike the quarantine card this one stays visible at 0, since its button also leads to the
// screen when there is no gap. Only the colour, the title and the button's label change.
QWidget* SyncStatsScreen::_carteEcartsStock(QWidget* parent) {
  const int n = StockReconciliationService::ecarts();
  const QString genre = n >= 1 ? QStringLiteral("attention") : QStringLiteral("info");
  QFrame* c = carteStats(parent, "carteEcarts", genre);
  auto* l = disposition::colonne(c, {16, 14, 16, 14});
  auto* haut = new QHBoxLayout;
  QLabel* titre =
      etatStats(n >= 1 ? QStringLiteral("%1 %2 de stock à décider").arg(n).arg(plurielStats(n, "écart"))
                       : QStringLiteral("Réconciliation du stock"),
                c, genre, "texteEcarts");
  if (n < 1) titre->setProperty("role", "sous-titre");
  haut->addWidget(titre, 1);
  auto* b = bouton::simple(n >= 1 ? QStringLiteral("Voir") : QStringLiteral("Ouvrir"), c, "secondaire",
                           QStringLiteral("ouvrirEcarts"));
  connect(b, &QPushButton::clicked, this, [this] {
    if (auto* nav = Navigateur::de(this)) nav->push(QStringLiteral("StockEcartsScreen"));
  });
  haut->addWidget(b);
  l->addLayout(haut);
  l->addWidget(libelle::enveloppe(
      QStringLiteral("Complète le journal local avec ce qui manque du serveur, recalcule, puis ne "
                     "propose que les écarts restants."),
      c, "discret"));
  return c;
}

// Builds the row of one table, or returns null when the engine has no count for it; the caller
// then leaves it out.
QWidget* SyncStatsScreen::_ligneTable(const FicheSync& entree, QWidget* parent) {
  const SyncStatus& s = AutoSyncService::instance().status();
  const auto compte = s.pendingParTable.constFind(entree.table);
  if (compte == s.pendingParTable.cend()) return nullptr;
  const bool erreur = s.erreursParTable.contains(entree.table);
  // A table is up to date only with nothing pending and no error. With 4 pending and no error it
  // shows the clock and 4; with an error the cross wins, whatever the count.
  const bool aJour = *compte == 0 && !erreur;
  auto* w = new QWidget(parent);
  w->setObjectName(QStringLiteral("table_") + entree.table);
  auto* h = disposition::ligne(w, {4, 2, 4, 2});
  QLabel* icone = libelle::enveloppe(aJour    ? QStringLiteral("✔")
                                     : erreur ? QStringLiteral("⊗")
                                              : QStringLiteral("◷"),
                                     w,
                                     aJour    ? "succes"
                                     : erreur ? "erreur"
                                              : "attention",
                                     QStringLiteral("icone"));
  icone->setWordWrap(false);
  icone->setFixedWidth(22);
  h->addWidget(icone);
  auto* textes = disposition::colonne(0);
  textes->addWidget(libelle::enveloppe(entree.label, w, {}, QStringLiteral("label")));
  if (erreur)
    textes->addWidget(libelle::enveloppe(QStringLiteral("Dernier envoi en erreur"), w, "erreur",
                                         QStringLiteral("sousTitre")));
  h->addLayout(textes, 1);
  QLabel* pilule = libelle::enveloppe(aJour ? QStringLiteral("À jour") : QString::number(*compte), w,
                                      aJour ? "succes" : "attention", QStringLiteral("pilule"));
  pilule->setWordWrap(false);
  h->addWidget(pilule);
  return w;
}

// Runs after _secteur has been read, as the list of tables depends on it. The widgets go straight
// into the page's layout and stay for the life of the screen.
void SyncStatsScreen::_importTab() {
  QWidget* hote = _import->parentWidget();
  QFrame* carte = carteStats(hote, "carteImport", QStringLiteral("info"));
  auto* lc = disposition::ligne(carte, {16, 14, 16, 14});
  auto* icone = new QLabel(carte);
  icone->setPixmap(iconeNuageStats(false, [] { return theme::accent(); }).pixmap(QSize(32, 32)));
  lc->addWidget(icone, 0, Qt::AlignTop);
  lc->addWidget(
      libelle::enveloppe(
          QStringLiteral("Récupérez sur cet appareil ce qui a été ajouté ou modifié en ligne (ex. un "
                         "produit ajouté par l'Admin depuis son interface en ligne, un autre appareil "
                         "de l'entreprise...)."),
          carte),
      1);
  _import->addWidget(carte);
  _boutonImport = new QPushButton(hote);
  _boutonImport->setObjectName(QStringLiteral("importer"));
  _boutonImport->setProperty("role", "primaire");
  _boutonImport->setMinimumHeight(44);
  // The ring is a child of the button placed by move(), not by a layout. It has to exist before
  // majBoutonImport, which sets its visibility.
  _anneauImport = new Anneau(16, _boutonImport);
  _anneauImport->setObjectName(QStringLiteral("anneauImport"));
  _anneauImport->setCouleur(Qt::white);
  _anneauImport->move(14, 14);
  majBoutonImport();
  connect(_boutonImport, &QPushButton::clicked, this,
          [this] { lancerTache(_lancerImport(), QStringLiteral("Données en ligne : import")); });
  _import->addWidget(_boutonImport);
  _import->addWidget(
      libelle::enveloppe(QStringLiteral("Tables concernées pour votre secteur"), hote, "sous-titre"));
  for (const FicheSync& entree : registreSync::pourSecteur(_secteur)) {
    QLabel* l = libelle::enveloppe(QStringLiteral("•  ") + entree.label, hote);
    l->setObjectName(QStringLiteral("tableImport_") + entree.table);
    _import->addWidget(l);
  }
  _import->addStretch(1);
}

// Derives the whole look of the button from _importEnCours, so this must be called after each
// change of that flag.
void SyncStatsScreen::majBoutonImport() {
  _boutonImport->setEnabled(!_importEnCours);
  _boutonImport->setText(_importEnCours ? QStringLiteral("Veuillez patienter…")
                                        : QStringLiteral("Importer les données du serveur"));
  _boutonImport->setIcon(_importEnCours ? QIcon() : iconeNuageStats(false, [] { return QColor(Qt::white); }));
  _anneauImport->setVisible(_importEnCours);
}

QCoro::Task<> SyncStatsScreen::_toutEnvoyer() {
  // The screen can be closed while the dialog is open. The QPointer then turns null, and the
  // coroutine ends without using its members.
  QPointer<SyncStatsScreen> self(this);
  co_await montrerDialogueEnvoiSync(this);
  if (!self) co_return;
  // The send may have changed what is pending, so the counts are read again once the dialog
  // closes.
  co_await AutoSyncService::instance().refreshCounts();
}

// Asks for a start date, an end date and a confirmation in turn; giving up at any of the three
// ends the task with nothing sent.
QCoro::Task<> SyncStatsScreen::_lancerEnvoiForce() {
  QPointer<SyncStatsScreen> self(this);
  const QDate aujourdhui = horloge::maintenant().date();
  // Proposes the first day of the current month, within the bounds 2000 to 2100.
  const std::optional<QDate> debut = co_await choisirDateSync(
      this, QStringLiteral("Date de DÉBUT (obligatoire)"), QDate(aujourdhui.year(), aujourdhui.month(), 1),
      QDate(2000, 1, 1), QDate(2100, 1, 1));
  if (!self || !debut) co_return;
  // The start date is the lower bound, so the period cannot be reversed. Today is proposed unless
  // it comes before the start: on 15 May with a start of 20 May, the proposal is 20 May.
  const std::optional<QDate> fin =
      co_await choisirDateSync(this, QStringLiteral("Date de FIN (obligatoire)"),
                               aujourdhui < *debut ? *debut : aujourdhui, *debut, QDate(2100, 1, 1));
  if (!self || !fin) co_return;

  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("confirmationEnvoiForce"));
  d->setWindowTitle(QStringLiteral("Envoi forcé"));
  d->setModal(true);
  d->setMinimumWidth(420);
  auto* l = disposition::colonne(d, {22, 20, 22, 16}, 14);
  l->addWidget(libelle::enveloppe(QStringLiteral("Envoi forcé"), d, "titre"));
  l->addWidget(libelle::enveloppe(
      QStringLiteral(
          "Renvoyer au serveur TOUTES les données du secteur pour la période du %1 au %2 (référentiel "
          "inclus), sans tenir compte de l'état de synchronisation ?\n\nAucune donnée n'est supprimée : le "
          "serveur met simplement à jour (idempotent). Utile pour réconcilier un solde/paiement qui "
          "n'apparaît pas en ligne.")
          .arg(debut->toString(formatsDate::kJour), fin->toString(formatsDate::kJour)),
      d, {}, QStringLiteral("texteConfirmation")));
  auto* rangee = new QHBoxLayout;
  rangee->addStretch();
  auto* non = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annulerEnvoiForce"));
  auto* oui = bouton::simple(QStringLiteral("Envoyer"), d, "primaire", QStringLiteral("confirmerEnvoiForce"));
  connect(non, &QPushButton::clicked, d, &QDialog::reject);
  connect(oui, &QPushButton::clicked, d, &QDialog::accept);
  rangee->addWidget(non);
  rangee->addWidget(oui);
  l->addLayout(rangee);
  // The focus starts on the sending button, so the keyboard can confirm straight away.
  clavier::premierFocus(d, oui);
  const int code = co_await attendreDialogueSync(d);
  // The screen is tested first, then the answer: closing or cancelling the dialog gives a code
  // other than Accepted and nothing is sent.
  if (!self || code != QDialog::Accepted) co_return;
  std::function<QCoro::Task<>()> lanceur = lanceurExportForce(*debut, *fin);
  co_await montrerDialogueEnvoiSync(this, std::move(lanceur));
  if (!self) co_return;
  co_await AutoSyncService::instance().refreshCounts();
}

QCoro::Task<> SyncStatsScreen::_relancerQuarantaine() {
  QPointer<SyncStatsScreen> self(this);
  const int n = co_await AutoSyncService::instance().relancerQuarantaine();
  if (!self) co_return;
  // Only the notice is shown from here; the card itself is replaced when the engine signals a new
  // quarantine count.
  Avis::info(QStringLiteral("%1 ligne(s) remise(s) en file d'envoi.").arg(n), 3000, window());
}

QCoro::Task<> SyncStatsScreen::_lancerImport() {
  // Two flags cover two moments: _lanceImport while the period is being chosen, _importEnCours
  // during the short block after the launch. Either one makes a new click do nothing.
  if (_importEnCours || _lanceImport) co_return;
  QPointer<SyncStatsScreen> self(this);
  _lanceImport = true;
  const std::optional<QVariantMap> periode = co_await ImportDateRangePicker::demander(this);
  if (!self) co_return;
  // Cleared before the answer is examined, so that cancelling the choice leaves the button usable
  // again.
  _lanceImport = false;
  if (!periode) co_return;
  const auto& importer = AutoSyncService::instance().crochets().importerManuel;
  // The import is a hook that may be unset, and calling an empty std::function would throw. The
  // user is told instead, and the button is not blocked.
  if (!importer) {
    Avis::attention(QStringLiteral("L'import d'une période n'est pas disponible sur cette version."), 4000,
                    window());
    co_return;
  }
  importer(periode->value(QStringLiteral("start")).toDate(), periode->value(QStringLiteral("end")).toDate());
  // The flag lasts its 3 s whatever the import does; the engine ignores a second import meanwhile.
  _importEnCours = true;
  majBoutonImport();
  // A child of the screen, so it goes with it if the screen closes before the delay has passed;
  // the handler then never runs on a destroyed screen.
  auto* blocage = new Minuterie(this);
  connect(blocage, &Minuterie::ecoulee, this, [this, blocage] {
    _importEnCours = false;
    majBoutonImport();
    // Deferred, because the timer is still emitting the signal that runs this handler.
    blocage->deleteLater();
  });
  blocage->demarrer(horloge::delaiMs(kDureeImportMs));
  Avis::info(
      QStringLiteral("Import lancé en arrière-plan — suivez le bandeau. Vous pouvez continuer à travailler."),
      kDureeAvisImportMs, window());
}

// Nothing of the screen is used after the await, so no QPointer is needed. The display follows
// through the engine's status signal.
QCoro::Task<> SyncStatsScreen::_actualiser() { co_await AutoSyncService::instance().refreshCounts(); }
