#include "secteurs/ecole/apprenants.h"
#include "secteurs/ecole/registre_local_service.h"

#include <qcoro/qcorosignal.h>
#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/minuterie.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "secteurs/ecole/page_ecole.h"
#include "secteurs/ecole/section_option_classe_selector.h"
#include "secteurs/ecole/sync_images_apprenants.h"
#include "ui/anneau.h"
#include "ui/attente_page.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/bouton_ajouter.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/modele_lignes.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace ecoleApprenants {
namespace {
QString nomComplet(const Row& r) {
  return (enTexte::champ(r, "nom") + QLatin1Char(' ') + enTexte::champ(r, "postnom") + QLatin1Char(' ') +
          enTexte::champ(r, "prenom"))
      .simplified();
}

QString placement(const Row& r) {
  return QStringList{enTexte::champ(r, "section"), enTexte::champ(r, "optiona"), enTexte::champ(r, "classe")}
      .join(QStringLiteral(" / "));
}

// Closed by the bulk card read only.
class AttenteCartes : public QDialog {
 public:
  using QDialog::QDialog;
  void reject() override {}
};

// Server photos arrive once per address; the views redraw when one lands.
QHash<QString, QPixmap>& imagesReseau() {
  static QHash<QString, QPixmap> cache;
  return cache;
}

QPixmap disque(const QPixmap& source, int rayon) {
  QPixmap p(2 * rayon, 2 * rayon);
  p.fill(Qt::transparent);
  QPainter pe(&p);
  pe.setRenderHint(QPainter::Antialiasing);
  QPainterPath cercle;
  cercle.addEllipse(QRectF(0, 0, 2 * rayon, 2 * rayon));
  pe.setClipPath(cercle);
  if (!source.isNull()) {
    const QPixmap s =
        source.scaled(2 * rayon, 2 * rayon, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    pe.drawPixmap((2 * rayon - s.width()) / 2, (2 * rayon - s.height()) / 2, s);
  }
  return p;
}

// The row buttons, in their order, for the role; the card's own "Modifier" only for the cards-only role.
QStringList boutonsCarte(bool cartesOnly) {
  if (cartesOnly) return {QStringLiteral("Modifier"), QStringLiteral("Carte")};
  return {QStringLiteral("Payer"), QStringLiteral("Détail"), QStringLiteral("Parcours"),
          QStringLiteral("Carte")};
}
QStringList boutonsTable(bool cartesOnly) {
  if (cartesOnly) return {QStringLiteral("Carte"), QStringLiteral("Modifier")};
  return {QStringLiteral("Payer"), QStringLiteral("Détail"),   QStringLiteral("Parcours"),
          QStringLiteral("Carte"), QStringLiteral("Modifier"), QStringLiteral("Supprimer")};
}
// The table's "Carte", "Modifier" and "Supprimer" are icon buttons.
QString glyphe(const QString& b, bool table) {
  if (!table) return {};
  if (b == QLatin1String("Carte")) return QStringLiteral("▣");
  if (b == QLatin1String("Modifier")) return QStringLiteral("✎");
  if (b == QLatin1String("Supprimer")) return QStringLiteral("✕");
  return {};
}

QColor couleurBouton(const QString& b) {
  if (b == QLatin1String("Payer")) return theme::kVertSucces;
  if (b == QLatin1String("Supprimer")) return theme::kRougeErreur;
  if (b == QLatin1String("Parcours")) return QColor(0x6A, 0x1B, 0x9A);
  if (b == QLatin1String("Carte")) return QColor(0x00, 0x69, 0x7C);
  return theme::estSombre() ? QColor(0x1E, 0x5A, 0xA8) : theme::kBleuMarque;
}

QList<QRect> rectsBoutons(const QRect& zone, const QStringList& boutons, const QFontMetrics& m, bool table) {
  QList<QRect> r;
  int x = zone.left();
  for (const QString& b : boutons) {
    const int w = glyphe(b, table).isEmpty() ? m.horizontalAdvance(b) + 20 : zone.height();
    r.append(QRect(x, zone.top(), w, zone.height()));
    x += w + 6;
  }
  return r;
}

void peindreBoutons(QPainter* p, const QList<QRect>& rects, const QStringList& boutons,
                    const QSet<QString>& occupes, int rang, bool table) {
  for (int i = 0; i < rects.size(); ++i) {
    QPainterPath chemin;
    chemin.addRoundedRect(rects[i], 6, 6);
    p->fillPath(chemin, couleurBouton(boutons[i]));
    p->setPen(Qt::white);
    const bool occupe = occupes.contains(QString::number(rang) + QLatin1Char(':') + boutons[i]);
    const QString glyphe = ecoleApprenants::glyphe(boutons[i], table);
    p->drawText(rects[i], Qt::AlignCenter,
                occupe             ? QStringLiteral("…")
                : glyphe.isEmpty() ? boutons[i]
                                   : glyphe);
  }
}
}  // namespace
}  // namespace ecoleApprenants

namespace {
// Cards and table rows are painted; a press on a painted button runs it, a horizontal drag on a card
// is the swipe (it never moves the card: the answer decides).
class DelegueApprenants : public QStyledItemDelegate {
 public:
  DelegueApprenants(ApprenantsScreen* ecran, ModeleLignes* modele, bool table, QObject* parent)
      : QStyledItemDelegate(parent), _ecran(ecran), _modele(modele), _table(table) {}

  QSet<QString> occupes;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (_table) return QSize(index.column() == 5 ? 330 : 120, 48);
    return QSize(option.rect.width(), 128);
  }

  QRect zoneBoutons(const QRect& r) const {
    if (_table) return QRect(r.left() + 6, r.top() + 10, r.width() - 12, 28);
    return QRect(r.left() + 92, r.bottom() - 38, r.width() - 104, 28);
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const Row ligne = _modele->ligne(index.row());
    const theme::Couleurs& th = theme::couleurs();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (_table) {
      if (index.row() % 2 == 1) p->fillRect(option.rect, th.survol);
      if (index.column() == 0) {
        p->drawPixmap(option.rect.left() + 6, option.rect.top() + 6,
                      ApprenantsScreen::_apprenantAvatar(ligne, 18));
      } else if (index.column() == 5) {
        QFont f = option.font;
        f.setPointSizeF(9);
        p->setFont(f);
        const QStringList b = ecoleApprenants::boutonsTable(_ecran->_cartesOnly());
        ecoleApprenants::peindreBoutons(
            p, ecoleApprenants::rectsBoutons(zoneBoutons(option.rect), b, QFontMetrics(f), true), b, occupes,
            index.row(), true);
      } else {
        p->setPen(th.texte);
        p->drawText(
            option.rect.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
            option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, option.rect.width() - 16));
      }
      p->restore();
      return;
    }
    const QRect carte = option.rect.adjusted(8, 4, -8, -4);
    QPainterPath fond;
    fond.addRoundedRect(carte, 12, 12);
    p->fillPath(fond, th.surface);
    p->setPen(QPen(th.separateur, 1));
    p->drawPath(fond);
    p->drawPixmap(carte.left() + 12, carte.top() + 12, ApprenantsScreen::_apprenantAvatar(ligne, 30));
    const int x = carte.left() + 84, largeur = carte.right() - 12 - x;
    QFont gras = option.font;
    gras.setBold(true);
    gras.setPointSizeF(option.font.pointSizeF() + 1);
    p->setFont(gras);
    p->setPen(th.texte);
    p->drawText(QRect(x, carte.top() + 10, largeur, 22), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(gras).elidedText(ecoleApprenants::nomComplet(ligne), Qt::ElideRight, largeur));
    p->setFont(option.font);
    p->setPen(th.discret);
    p->drawText(QRect(x, carte.top() + 32, largeur, 20), Qt::AlignLeft | Qt::AlignVCenter,
                option.fontMetrics.elidedText(ecoleApprenants::placement(ligne), Qt::ElideRight, largeur));
    p->drawText(QRect(x, carte.top() + 52, largeur, 20), Qt::AlignLeft | Qt::AlignVCenter,
                enTexte::champ(ligne, "code"));
    p->drawText(QRect(x, carte.top() + 52, largeur, 20), Qt::AlignRight | Qt::AlignVCenter,
                enTexte::champ(ligne, "tel_tutaire"));
    QFont petit = option.font;
    petit.setPointSizeF(9);
    p->setFont(petit);
    const QStringList b = ecoleApprenants::boutonsCarte(_ecran->_cartesOnly());
    ecoleApprenants::peindreBoutons(
        p, ecoleApprenants::rectsBoutons(zoneBoutons(carte), b, QFontMetrics(petit), false), b, occupes,
        index.row(), false);
    p->restore();
  }

  // The icon buttons of the table say what they do.
  bool helpEvent(QHelpEvent* e, QAbstractItemView* vue, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    if (!_table || index.column() != 5 || e->type() != QEvent::ToolTip)
      return QStyledItemDelegate::helpEvent(e, vue, option, index);
    QFont f = option.font;
    f.setPointSizeF(9);
    const QStringList b = ecoleApprenants::boutonsTable(_ecran->_cartesOnly());
    const QList<QRect> rects =
        ecoleApprenants::rectsBoutons(zoneBoutons(option.rect), b, QFontMetrics(f), true);
    for (int i = 0; i < rects.size(); ++i)
      if (rects[i].contains(e->pos())) {
        QToolTip::showText(e->globalPos(), b[i], vue);
        return true;
      }
    QToolTip::hideText();
    return true;
  }

  bool editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
    if (e->type() == QEvent::MouseButtonPress) {
      _appui = static_cast<QMouseEvent*>(e)->position().toPoint();
      return false;
    }
    if (e->type() != QEvent::MouseButtonRelease) return QStyledItemDelegate::editorEvent(e, m, option, index);
    const QPoint pos = static_cast<QMouseEvent*>(e)->position().toPoint();
    const int rang = index.row();
    if (!_table && !_ecran->_cartesOnly() && std::abs(pos.x() - _appui.x()) > 60) {
      _ecran->glisser(rang, pos.x() > _appui.x());
      return true;
    }
    if (_table && index.column() != 5) return false;
    const QRect zone = _table ? option.rect : option.rect.adjusted(8, 4, -8, -4);
    QFont f = option.font;
    f.setPointSizeF(9);
    const QStringList b = _table ? ecoleApprenants::boutonsTable(_ecran->_cartesOnly())
                                 : ecoleApprenants::boutonsCarte(_ecran->_cartesOnly());
    const QList<QRect> rects = ecoleApprenants::rectsBoutons(zoneBoutons(zone), b, QFontMetrics(f), _table);
    for (int i = 0; i < rects.size(); ++i)
      if (rects[i].contains(pos)) {
        QMetaObject::invokeMethod(
            _ecran,
            [e = QPointer(_ecran), n = b[i], r = _modele->ligne(rang)] {
              if (e) e->ouvrirParNom(n, r);
            },
            Qt::QueuedConnection);
        return true;
      }
    if (!_table && !_ecran->_cartesOnly())
      QMetaObject::invokeMethod(
          _ecran,
          [e = QPointer(_ecran), r = _modele->ligne(rang)] {
            if (e) e->ouvrirParNom(QStringLiteral("Payer"), r);
          },
          Qt::QueuedConnection);
    return true;
  }

 private:
  ApprenantsScreen* _ecran;
  ModeleLignes* _modele;
  bool _table;
  QPoint _appui;
};
}  // namespace

ApprenantsScreen::ApprenantsScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ApprenantsScreen"));
  _minuterie = new Minuterie(this);
  connect(_minuterie, &Minuterie::ecoulee, this, [this] {
    _searchText = _recherche->text();
    lancerTache(rafraichirDonnees(), QStringLiteral("Recherche des apprenants"));
  });

  auto* col = disposition::colonne(this, {}, 0);
  col->addWidget(_buildAppBar());
  col->addWidget(_buildFiltres());

  _modele = new ModeleLignes(QStringLiteral("id"),
                             [](const Row& r, int c, int role) -> QVariant {
                               if (role != Qt::DisplayRole) return {};
                               switch (c) {
                                 case 1:
                                   return ecoleApprenants::nomComplet(r);
                                 case 2:
                                   return enTexte::champ(r, "code");
                                 case 3:
                                   return ecoleApprenants::placement(r);
                                 case 4:
                                   return enTexte::champ(r, "tel_tutaire");
                                 default:
                                   return {};
                               }
                             },
                             this,
                             {QString(), QStringLiteral("Nom complet"), QStringLiteral("Matricule"),
                              QStringLiteral("Section / Option / Classe"), QStringLiteral("Tél. tuteur"),
                              QStringLiteral("Actions")});

  _vues = new QStackedWidget(this);
  _cartes = new QListView(_vues);
  _cartes->setObjectName(QStringLiteral("cartesApprenants"));
  _cartes->setModel(_modele);
  _cartes->setModelColumn(0);
  _cartes->setUniformItemSizes(true);
  _cartes->setProperty("role", "transparent");
  _cartes->setFrameShape(QFrame::NoFrame);
  _cartes->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  _cartes->setSelectionMode(QAbstractItemView::NoSelection);
  _cartes->setItemDelegate(new DelegueApprenants(this, _modele, false, _cartes));
  _cartes->viewport()->setAttribute(Qt::WA_Hover);

  auto* porteTable = new QWidget(_vues);
  auto* colTable = disposition::colonne(porteTable, {8, 8, 8, 8});
  _table = new QTableView(porteTable);
  _table->setObjectName(QStringLiteral("tableApprenants"));
  _table->setModel(_modele);
  _table->setItemDelegate(new DelegueApprenants(this, _modele, true, _table));
  _table->verticalHeader()->hide();
  _table->verticalHeader()->setDefaultSectionSize(48);
  _table->setSelectionMode(QAbstractItemView::NoSelection);
  _table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  _table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  _table->horizontalHeader()->setObjectName(QStringLiteral("enteteApprenants"));
  _table->horizontalHeader()->setMinimumSectionSize(48);
  _table->setColumnWidth(0, 48);
  _table->setColumnWidth(1, 210);
  _table->setColumnWidth(2, 115);
  _table->setColumnWidth(3, 180);
  _table->setColumnWidth(4, 115);
  _table->setColumnWidth(5, 330);
  _table->horizontalHeader()->setStretchLastSection(true);
  _table->setShowGrid(false);
  colTable->addWidget(_table, 1);
  _finTable = new QProgressBar(porteTable);
  _finTable->setObjectName(QStringLiteral("finTable"));
  _finTable->setRange(0, 0);
  _finTable->setMaximumHeight(4);
  _finTable->setTextVisible(false);
  colTable->addWidget(_finTable);

  _vide = new QLabel(
      QStringLiteral("Aucun ") + TermesSecteur::etudiant().toLower() + QStringLiteral(" à afficher."), _vues);
  _vide->setObjectName(QStringLiteral("videApprenants"));
  _vide->setAlignment(Qt::AlignCenter);
  _vide->setProperty("role", "discret");
  _vues->addWidget(_cartes);
  _vues->addWidget(porteTable);
  _vues->addWidget(_vide);
  col->addWidget(_vues, 1);

  for (QAbstractItemView* v :
       {static_cast<QAbstractItemView*>(_cartes), static_cast<QAbstractItemView*>(_table)})
    connect(v->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _onScroll(); });

  _voile = new QWidget(this);
  _voile->setObjectName(QStringLiteral("chargementApprenants"));
  auto* cv = new QVBoxLayout(_voile);
  cv->addWidget(new Anneau(36, _voile), 0, Qt::AlignCenter);
  _voile->hide();

  _ajouter = creerBoutonAjouter(this, QStringLiteral("Ajouter un ") + TermesSecteur::etudiantMin());
  connect(_ajouter, &QPushButton::clicked, this, [this] { showApprenantDialog(); });

  // Opening steps, none waited for before the next.
  lancerTache(initializeDatabase(), QStringLiteral("Ouverture du registre des apprenants"));
  suiviReception::suivre(this, {QStringLiteral("apprenants"), QStringLiteral("inscriptions_ecole")},
                         [this] { return rafraichirDonnees(); });
  _checkNetworkPreferenceAndRedirect();
  lancerTache(_loadTerms(), QStringLiteral("Termes du registre"));
  lancerTache(_inscriptions.backfillTotFraisNet(), QStringLiteral("Frais propres des apprenants"));
  afficherListe();
}

ApprenantsScreen::~ApprenantsScreen() { _minuterie->arreter(); }

QWidget* ApprenantsScreen::_buildAppBar() {
  QToolButton* retour = nullptr;
  QFrame* barre = pageEcole::barreRegistre(
      this, &retour, &_recherche, &_boutonMenu, QStringLiteral("menuApprenants"),
      QStringLiteral("menuRegistre"),
      [this](QHBoxLayout* l) {
        _boutonFiltre = bouton::outil(
            QStringLiteral("⛛"), QStringLiteral("Filtrer par section/option/") + TermesSecteur::classeMin(),
            l->parentWidget(), QStringLiteral("filtres"), "icone");
        connect(_boutonFiltre, &QToolButton::clicked, this, &ApprenantsScreen::basculerFiltres);
        l->addWidget(_boutonFiltre);
      },
      [this](QMenu* m) {
        for (const auto& [libelle, valeur] : entreesMenu())
          m->addAction(libelle, this, [this, v = valeur] { choisirMenu(v); });
      });
  _recherche->setObjectName(QStringLiteral("rechercheApprenants"));
  _recherche->setPlaceholderText(QStringLiteral("Rechercher un ") + TermesSecteur::etudiant() +
                                 QStringLiteral("..."));
  _recherche->setClearButtonEnabled(true);
  connect(_recherche, &QLineEdit::textChanged, this, &ApprenantsScreen::surRechercheModifiee);
  return barre;
}

QWidget* ApprenantsScreen::_buildFiltres() {
  _panneauFiltres = surface::cadre(this, "panneau", QStringLiteral("panneauFiltres"));
  _colonneFiltres = disposition::colonne(_panneauFiltres, {12, 8, 12, 8});
  _reinitialiser = bouton::simple(QStringLiteral("Réinitialiser la liste"), _panneauFiltres, "secondaire",
                                  QStringLiteral("reinitialiser"));
  _reinitialiser->setEnabled(false);
  connect(_reinitialiser, &QPushButton::clicked, this, &ApprenantsScreen::reinitialiserFiltres);
  _colonneFiltres->addWidget(_reinitialiser, 0, Qt::AlignRight);
  _panneauFiltres->hide();
  return _panneauFiltres;
}

void ApprenantsScreen::basculerFiltres() {
  _filterShown = !_filterShown;
  if (_filterShown && !_selecteur) {
    _selecteur = new SectionOptionClasseSelector(true, _section, _option, _classe, _panneauFiltres);
    _selecteur->setObjectName(QStringLiteral("selecteurFiltres_") + QString::number(_selectorGeneration));
    connect(_selecteur, &SectionOptionClasseSelector::selectionChangee, this,
            &ApprenantsScreen::appliquerFiltre);
    _colonneFiltres->insertWidget(0, _selecteur);
  }
  _panneauFiltres->setVisible(_filterShown);
  _boutonFiltre->setText(_filterShown ? QStringLiteral("✕") : QStringLiteral("⛛"));
}

void ApprenantsScreen::appliquerFiltre(const QString& section, const QString& option, const QString& classe) {
  _section = section;
  _option = option;
  _classe = classe;
  _reinitialiser->setEnabled(!_section.isEmpty() || !_option.isEmpty() || !_classe.isEmpty());
  lancerTache(rafraichirDonnees(), QStringLiteral("Filtre des apprenants"));
}

void ApprenantsScreen::reinitialiserFiltres() {
  _section.clear();
  _option.clear();
  _classe.clear();
  ++_selectorGeneration;
  if (_selecteur) {
    // Rebuilt empty rather than reset: the selector keeps no way back to "nothing chosen".
    _selecteur->deleteLater();
    _selecteur = new SectionOptionClasseSelector(true, {}, {}, {}, _panneauFiltres);
    _selecteur->setObjectName(QStringLiteral("selecteurFiltres_") + QString::number(_selectorGeneration));
    connect(_selecteur, &SectionOptionClasseSelector::selectionChangee, this,
            &ApprenantsScreen::appliquerFiltre);
    _colonneFiltres->insertWidget(0, _selecteur);
  }
  _reinitialiser->setEnabled(false);
  lancerTache(rafraichirDonnees(), QStringLiteral("Filtre des apprenants"));
}

bool ApprenantsScreen::modeTable() const { return _vues->width() >= kLargeurTable; }

void ApprenantsScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _voile->setGeometry(rect());
  _ajouter->move(width() - _ajouter->width() - 20, height() - _ajouter->height() - 20);
  _ajouter->raise();
  // The stack's width is known only after its layout ran.
  QTimer::singleShot(0, this, [self = QPointer(this)] {
    if (self) self->afficherListe();
  });
}

void ApprenantsScreen::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  afficherListe();
}

void ApprenantsScreen::afficherListe() {
  _modele->remplacer(_rows);
  if (_rows.isEmpty() && !_loading && !_moreAvailable)
    _vues->setCurrentWidget(_vide);
  else
    _vues->setCurrentIndex(modeTable() ? 1 : 0);
  _voile->setVisible(_loading);
  _voile->raise();
  _ajouter->raise();
  majFin();
}

void ApprenantsScreen::majFin() { _finTable->setVisible(_moreAvailable && !_rows.isEmpty()); }

QCoro::Task<> ApprenantsScreen::initializeDatabase() {
  _ecole.refresh();
  _inscriptions.refresh();
  co_await rafraichirDonnees();
}

void ApprenantsScreen::_checkNetworkPreferenceAndRedirect() {
  auto& p = PreferencesStore::instance();
  QString twin;
  if (p.texte(QStringLiteral("reseau_local_serveur")) == QLatin1String("oui"))
    twin = QStringLiteral("ApprenantsServeurScreen");
  else if (p.texte(QStringLiteral("reseau_local")) == QLatin1String("oui"))
    twin = QStringLiteral("ApprenantsClientScreen");
  if (twin.isEmpty()) return;
  _redirige = true;
  QTimer::singleShot(0, this, [self = QPointer(this), twin] {
    if (!self) return;
    if (auto* nav = Navigateur::de(self); nav && nav->courant() == self) nav->replace(twin);
  });
}

QCoro::Task<> ApprenantsScreen::_loadTerms() {
  QPointer<ApprenantsScreen> self(this);
  TermesSecteur::ensure();
  _role = PreferencesStore::instance().texte(QStringLiteral("role"));
  if (!self) co_return;
  _cartes->viewport()->update();
  _table->viewport()->update();
}

QCoro::Task<> ApprenantsScreen::rafraichirDonnees() {
  QPointer<ApprenantsScreen> self(this);
  const int gen = ++_generation;
  _pagesLoaded = 0;
  _moreAvailable = true;
  _rows.clear();
  _loading = true;
  afficherListe();
  // A page of an older reload is still on its way: its rows will be dropped, then this one loads.
  while (_pageLoadRunning) {
    co_await qCoro(this, &ApprenantsScreen::chargementFini);
    if (!self) co_return;
  }
  if (gen != _generation) co_return;
  co_await _loadMore();
  if (!self || gen != _generation) co_return;
  _loading = false;
  afficherListe();
}

QCoro::Task<> ApprenantsScreen::_loadMore() {
  if (_pageLoadRunning || !_moreAvailable) co_return;
  QPointer<ApprenantsScreen> self(this);
  _pageLoadRunning = true;
  const int gen = _generation;
  try {
    const Rows page = co_await _ecole.getApprenants(_classe, _option, _section, _searchText, kTaillePage,
                                                    _pagesLoaded * kTaillePage);
    if (!self) co_return;
    if (gen == _generation) {
      _rows += page;
      ++_pagesLoaded;
      if (page.size() < kTaillePage) _moreAvailable = false;
    }
  } catch (const std::exception& e) {
    if (!self) co_return;
    BarreMessage::montrer(this, QStringLiteral("Erreur de chargement : ") + texteErreur(e));
    if (gen == _generation && _loading) {
      // The loader closes on a failed list; what was shown stays and a later scroll retries.
      _loading = false;
    }
  }
  _pageLoadRunning = false;
  afficherListe();
  Q_EMIT chargementFini();
}

void ApprenantsScreen::_onScroll() {
  for (QAbstractItemView* v :
       {static_cast<QAbstractItemView*>(_cartes), static_cast<QAbstractItemView*>(_table)}) {
    if (!v->isVisible()) continue;
    QScrollBar* b = v->verticalScrollBar();
    if (b->value() >= b->maximum() - kMargeDefilement)
      lancerTache(_loadMore(), QStringLiteral("Page suivante des apprenants"));
  }
}

void ApprenantsScreen::surRechercheModifiee(const QString&) { _minuterie->demarrer(kDelaiRechercheMs); }

QList<QPair<QString, QString>> ApprenantsScreen::entreesMenu() const {
  QList<QPair<QString, QString>> m{
      {QStringLiteral("Imprimer les cartes (filtre courant)"), QStringLiteral("Imprimer cartes")}};
  if (_cartesOnly()) return m;
  const QString e = TermesSecteur::etudiants();
  m << QPair{QStringLiteral("Importer les ") + e, QStringLiteral("Importer")}
    << QPair{QStringLiteral("Importer ") + e + QStringLiteral(" (Excel)"), QStringLiteral("ImporterExcel")}
    << QPair{QStringLiteral("Exporter les ") + e, QStringLiteral("Exporter")}
    << QPair{QStringLiteral("Communiqués aux parents"), QStringLiteral("Communiqués aux parents")}
    << QPair{QStringLiteral("Liste des ") + e, QStringLiteral("Liste des Apprenants")}
    << QPair{QStringLiteral("Liste des nouveaux inscrits"), QStringLiteral("Nouveaux inscrits")}
    << QPair{QStringLiteral("Passage de ") + TermesSecteur::classeMin() + QStringLiteral(" (fin d'année)"),
             QStringLiteral("Passage de classe")}
    << QPair{QStringLiteral("Barème des frais par année"), QStringLiteral("Baremes frais")}
    << QPair{QStringLiteral("Frais non payés (réinscriptions...)"), QStringLiteral("Frais non payes")}
    << QPair{QStringLiteral("Recouvrement"), QStringLiteral("Recouvrement")}
    << QPair{QStringLiteral("Exporter les images (vers serveur)"), QStringLiteral("Exporter images")}
    << QPair{QStringLiteral("Importer les images (depuis serveur)"), QStringLiteral("Importer images")};
  return m;
}

void ApprenantsScreen::choisirMenu(const QString& valeur) {
  QPointer<ApprenantsScreen> self(this);
  QPointer<Navigateur> nav = Navigateur::de(this);
  // A screen after which the list may have changed.
  const auto puisRecharger = [self, nav](QString nom, QVariantMap args) -> QCoro::Task<> {
    co_await attentePage::pousserEtAttendre(nav, nom, args);
    if (self && nav && nav->courant() == self) co_await self->rafraichirDonnees();
  };
  if (valeur == QLatin1String("Imprimer cartes"))
    lancerTache(_imprimerCartesEnMasse(), valeur);
  else if (valeur == QLatin1String("Importer"))
    nav->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), 1}});
  else if (valeur == QLatin1String("Exporter"))
    nav->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), 0}});
  else if (valeur == QLatin1String("ImporterExcel"))
    lancerTache(puisRecharger(QStringLiteral("ImportApprenantsScreen"), {}), valeur);
  else if (valeur == QLatin1String("Passage de classe"))
    lancerTache(puisRecharger(QStringLiteral("PassageClasseScreen"), {}), valeur);
  else if (valeur == QStringLiteral("Communiqués aux parents"))
    nav->push(QStringLiteral("CommuniquesEcoleScreen"));
  else if (valeur == QLatin1String("Liste des Apprenants"))
    showListeDialog();
  else if (valeur == QLatin1String("Nouveaux inscrits"))
    lancerTache(showNouveauxInscritsDialog(), valeur);
  else if (valeur == QLatin1String("Baremes frais"))
    nav->push(QStringLiteral("BaremesFraisAnneeScreen"));
  else if (valeur == QLatin1String("Frais non payes"))
    nav->push(QStringLiteral("RapportReinscriptionsScreen"));
  else if (valeur == QLatin1String("Recouvrement"))
    lancerTache(puisRecharger(QStringLiteral("showRecouvrerAutreDialog"), {}), valeur);
  else if (valeur == QLatin1String("Exporter images") || valeur == QLatin1String("Importer images"))
    lancerTache(syncImagesApprenants(this, &_ecole, valeur == QLatin1String("Exporter images"),
                                     [self] {
                                       if (self)
                                         lancerTache(self->rafraichirDonnees(), QStringLiteral("Images"));
                                     }),
                valeur);
}

void ApprenantsScreen::ouvrirParNom(const QString& nom, const Row& ligne) {
  QPointer<Navigateur> nav = Navigateur::de(this);
  if (!nav) return;
  if (nom == QLatin1String("Modifier")) {
    showApprenantDialog(ligne);
    return;
  }
  if (nom == QLatin1String("Supprimer")) {
    _confirmDeleteApprenant(ligne);
    return;
  }
  const QVariantMap args{{QStringLiteral("apprenant"), ligne}};
  if (nom == QLatin1String("Carte")) {
    nav->push(QStringLiteral("CarteEleveScreen"), {{QStringLiteral("eleve"), ligne}});
    return;
  }
  const QString page = nom == QLatin1String("Payer")     ? QStringLiteral("showPaymentDialog")
                       : nom == QStringLiteral("Détail") ? QStringLiteral("_showDetailBottomSheet")
                                                         : QStringLiteral("showParcoursEleveSheet");
  const int rang = int(_rows.indexOf(ligne));
  const QString cle = QString::number(rang) + QLatin1Char(':') + nom;
  auto marquer = [this, cle](bool oui) {
    for (QAbstractItemView* v :
         {static_cast<QAbstractItemView*>(_cartes), static_cast<QAbstractItemView*>(_table)}) {
      auto* d = static_cast<DelegueApprenants*>(v->itemDelegate());
      if (oui)
        d->occupes.insert(cle);
      else
        d->occupes.remove(cle);
      v->viewport()->update();
    }
  };
  marquer(true);
  QPointer<ApprenantsScreen> self(this);
  lancerTache(
      [](QPointer<ApprenantsScreen> self, QPointer<Navigateur> nav, QString page, QVariantMap args,
         bool payer, std::function<void(bool)> marquer) -> QCoro::Task<> {
        const QVariant reponse = co_await attentePage::pousserEtAttendreReponse(nav, page, args);
        if (!self) co_return;
        marquer(false);
        // Only a payment given up with "Annuler" reloads: a recorded one leads to its receipt.
        if (payer && reponse.toString() == QLatin1String("annuler") && nav && nav->courant() == self)
          co_await self->rafraichirDonnees();
      }(self, nav, page, args, nom == QLatin1String("Payer"), marquer),
      page);
}

void ApprenantsScreen::glisser(int rang, bool versLaFin) {
  if (_cartesOnly() || rang < 0 || rang >= _rows.size()) return;
  const Row ligne = _rows.at(rang);
  if (versLaFin)
    showApprenantDialog(ligne);
  else
    _confirmDeleteApprenant(ligne);
}

QCoro::Task<> ApprenantsScreen::_imprimerCartesEnMasse() {
  QPointer<ApprenantsScreen> self(this);
  QDialog* attente = new ecoleApprenants::AttenteCartes(window());
  attente->setObjectName(QStringLiteral("chargementCartes"));
  attente->setModal(true);
  attente->setAttribute(Qt::WA_DeleteOnClose);
  attente->setWindowFlag(Qt::WindowCloseButtonHint, false);
  auto* l = new QHBoxLayout(attente);
  l->addWidget(new Anneau(22, attente));
  l->addWidget(new QLabel(QStringLiteral("Chargement des élèves…"), attente));
  QPointer<QDialog> garde(attente);
  attente->open();
  try {
    const Rows liste = co_await _ecole.getApprenants(_classe, _option, _section, _searchText, kMaxCartes, 0);
    if (garde) garde->accept();
    if (!self) co_return;
    if (liste.isEmpty()) {
      BarreMessage::montrer(this, QStringLiteral("Aucun élève pour ce filtre."), 4000);
      co_return;
    }
    QVariantList tous;
    for (const Row& r : liste) tous.append(r);
    if (auto* nav = Navigateur::de(this))
      nav->push(QStringLiteral("CarteEleveScreen"),
                {{QStringLiteral("eleve"), liste.first()}, {QStringLiteral("eleves"), tous}});
  } catch (const std::exception& e) {
    if (garde) garde->accept();
    if (self) BarreMessage::montrer(this, QStringLiteral("Erreur : ") + texteErreur(e));
  }
}

QCoro::Task<> ApprenantsScreen::envoiApprenants1(QString code) {
  QPointer<ApprenantsScreen> self(this);
  auto& p = PreferencesStore::instance();
  const QString idm = p.texte(QStringLiteral("idm")), idsuc = p.texte(QStringLiteral("idsuc"));
  const bool etaitEnCours = _loading;
  _loading = true;
  try {
    const Rows lignes = DatabaseService::instance().rawQuery(
        QStringLiteral("SELECT * FROM apprenants WHERE idm=? AND id_suc=? AND code=?"), {idm, idsuc, code});
    if (lignes.isEmpty()) throw ErreurMeruva(QStringLiteral("Aucune donnée à synchroniser !"));
    QJsonArray a;
    for (const Row& r : lignes) a.append(QJsonObject::fromVariantMap(r));
    ChampsFormulaire champs;
    champs.append(
        {QStringLiteral("apprenants"), QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact))});
    champs.append({QStringLiteral("idm"), idm});
    champs.append({QStringLiteral("idsuc"), idsuc});
    ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(
        QStringLiteral("/meruva/mob/sync_apprenants.php"), std::move(champs), kDelaiEnvoiMs);
    if (rep.statutHttp != 200 && rep.statutHttp != 0)
      throw ErreurMeruva(QStringLiteral("Erreur serveur : ") + QString::number(rep.statutHttp));
    rep.leverSiEchec();
    if (!rep.lireJson()) rep.leverSiEchec();
    if (!serveur::status(rep.json)) throw ErreurMeruva(serveur::message(rep.json));
    qInfo().noquote() << TermesSecteur::etudiants() + QStringLiteral(" synchronisés en ligne avec succès !");
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Inscrits non envoyés : ") + texteErreur(e);
  }
  if (self) _loading = etaitEnCours && _loading;
}

QDialog* ApprenantsScreen::showMyModal(const QString& message) {
  return pageEcole::information(window(), message, false, true);
}

ApprenantsScreen::SourceAvatar ApprenantsScreen::sourceAvatar(const Row& ligne) {
  if (!enTexte::champ(ligne, "photo_url").isEmpty()) return SourceAvatar::reseau;
  const QString photo = enTexte::champ(ligne, "photo");
  if (!photo.isEmpty() && photo != QLatin1String("no") && QFileInfo(photo).isFile())
    return SourceAvatar::fichier;
  return SourceAvatar::initiales;
}

QString ApprenantsScreen::initialesApprenant(const Row& ligne) {
  const QString n = enTexte::champ(ligne, "nom").trimmed(), p = enTexte::champ(ligne, "prenom").trimmed();
  const QString i = (n.left(1) + p.left(1)).toUpper();
  return i.isEmpty() ? QStringLiteral("?") : i;
}

QPixmap ApprenantsScreen::_apprenantAvatar(const Row& ligne, int radius) {
  QPixmap image;
  switch (sourceAvatar(ligne)) {
    case SourceAvatar::reseau: {
      const QString url = enTexte::champ(ligne, "photo_url");
      auto& cache = ecoleApprenants::imagesReseau();
      if (cache.contains(url)) {
        image = cache.value(url);
      } else {
        cache.insert(url, QPixmap());
        lancerTache(
            [](QString url) -> QCoro::Task<> {
              const ReponseServeur r = co_await ServeurClient::instance().get(url, {}, 20000);
              QPixmap px;
              if (r.ok() && px.loadFromData(r.corps)) {
                ecoleApprenants::imagesReseau().insert(url, px);
                for (QWidget* w : QApplication::allWidgets())
                  if (qobject_cast<ApprenantsScreen*>(w))
                    for (auto* v : w->findChildren<QAbstractItemView*>()) v->viewport()->update();
              }
            }(url),
            QStringLiteral("Photo d'apprenant"));
      }
      break;
    }
    case SourceAvatar::fichier:
      image.load(enTexte::champ(ligne, "photo"));
      break;
    case SourceAvatar::initiales:
      break;
  }
  if (!image.isNull()) return ecoleApprenants::disque(image, radius);
  QPixmap p(2 * radius, 2 * radius);
  p.fill(Qt::transparent);
  QPainter pe(&p);
  pe.setRenderHint(QPainter::Antialiasing);
  pe.setBrush(theme::teinte(QStringLiteral("personne")));
  pe.setPen(Qt::NoPen);
  pe.drawEllipse(QRectF(0, 0, 2 * radius, 2 * radius));
  QFont f = pe.font();
  f.setBold(true);
  f.setPixelSize(std::max(6, int(0.7 * radius)));
  pe.setFont(f);
  pe.setPen(Qt::white);
  pe.drawText(QRectF(0, 0, 2 * radius, 2 * radius), Qt::AlignCenter, initialesApprenant(ligne));
  return p;
}

QLabel* ApprenantsScreen::_buildTableCell(const QString& texte, const QColor& color, bool isHeader) {
  auto* l = new QLabel(texte);
  l->setTextFormat(Qt::PlainText);
  l->setAlignment(Qt::AlignCenter);
  l->setContentsMargins(8, 8, 8, 8);
  QFont f = l->font();
  f.setBold(isHeader);
  l->setFont(f);
  if (color.isValid()) l->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
  return l;
}
