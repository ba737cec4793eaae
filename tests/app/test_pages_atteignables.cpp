#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "ecrans_app.h"
#include "secteurs/cooperative/dashboard_cooperative.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "ui/defilement.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {

// The laptop screen the pages must fit: the window fills it.
constexpr QSize kEcran{1366, 768};

bool surEcranPortable() { return QGuiApplication::primaryScreen()->geometry().size() == kEcran; }

// Runs the current test again in a child whose screen is the laptop's: a menu lays itself out against
// the screen it opens on, not the window. The child's failures are the test's.
void relancerSurEcranPortable() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const QString config = QDir(QDir::tempPath()).filePath(QStringLiteral("ecran_portable.json"));
  QFile f(config);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QStringLiteral(R"({"screens":[{"name":"Portable","x":0,"y":0,"width":%1,"height":%2,)"
                         R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})")
              .arg(kEcran.width())
              .arg(kEcran.height())
              .toUtf8());
  f.close();
  QProcess enfant;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
  enfant.setProcessEnvironment(env);
  enfant.setProcessChannelMode(QProcess::MergedChannels);
  enfant.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=%1.%2")
                    .arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name())),
                QStringLiteral("--gtest_brief=1")});
  ASSERT_TRUE(enfantTermine(enfant, 900000));
  const QString sortie = QString::fromUtf8(enfant.readAll());
  const qsizetype echec = sortie.indexOf(QLatin1String("Failure"));
  EXPECT_EQ(enfant.exitCode(), 0) << (echec < 0 ? sortie.right(4000) : sortie.mid(echec)).toStdString();
}

QString nomDe(const QObject* o) {
  const QString n = o->objectName();
  return n.isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : n;
}

QString texteDe(const QAbstractButton* b) {
  const QString t = b->text().isEmpty() ? b->toolTip() : b->text();
  return nomDe(b) + (t.isEmpty() ? QString() : QStringLiteral(" « ") + t + QStringLiteral(" »"));
}

// Why the user cannot bring `w` under the pointer in its window, whose seen part is `zone`; empty when
// they can. A part clipped by a parent is out of reach, unless a scrolling area above can bring it in.
QString horsDePortee(const QWidget* w, const QRect& zone) {
  QPoint centre = w->rect().center();
  const QWidget* enfant = w;
  for (const QWidget* p = w->parentWidget(); p; enfant = p, p = p->parentWidget()) {
    centre += enfant->pos();
    const auto* zoneDefilante = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
    if (zoneDefilante && zoneDefilante->viewport() == p) {
      // A list scrolls to its rows by itself; a scroll area's content must have a bar to move it by.
      if (!qobject_cast<const QAbstractItemView*>(zoneDefilante)) {
        const auto peutDefiler = [](const QScrollBar* barre, Qt::ScrollBarPolicy politique) {
          return politique != Qt::ScrollBarAlwaysOff && barre->maximum() > barre->minimum();
        };
        if ((centre.y() < 0 || centre.y() >= p->height()) &&
            !peutDefiler(zoneDefilante->verticalScrollBar(), zoneDefilante->verticalScrollBarPolicy()))
          return QStringLiteral("sous le bord de ") + nomDe(zoneDefilante) +
                 QStringLiteral(", qui ne défile pas");
        if ((centre.x() < 0 || centre.x() >= p->width()) &&
            !peutDefiler(zoneDefilante->horizontalScrollBar(), zoneDefilante->horizontalScrollBarPolicy()))
          return QStringLiteral("à côté de ") + nomDe(zoneDefilante) + QStringLiteral(", qui ne défile pas");
      }
      centre = p->rect().center();  // brought into view: now the area itself must be reachable
      continue;
    }
    if (!p->rect().contains(centre)) return QStringLiteral("coupé par ") + nomDe(p);
  }
  if (!zone.contains(centre)) return QStringLiteral("hors de la fenêtre");
  return {};
}

// The buttons of `racine` the user cannot reach, "button : why".
QStringList boutonsHorsDePortee(const QWidget* racine, const QRect& zone) {
  QStringList fautes;
  for (const QAbstractButton* b : racine->findChildren<QAbstractButton*>()) {
    if (!b->isVisible() || b->objectName().startsWith(QLatin1String("qt_"))) continue;
    if (const QString pourquoi = horsDePortee(b, zone); !pourquoi.isEmpty())
      fautes << texteDe(b) + QStringLiteral(" : ") + pourquoi;
  }
  return fautes;
}

// The entries of an open menu the user cannot reach. Taller than the screen, a menu either scrolls or
// spreads into columns side by side, which run off a narrower screen: those count as out of reach.
QStringList entreesHorsDePortee(const QMenu* m) {
  QStringList fautes;
  const QRect ecran = m->screen()->availableGeometry();
  const QRect cadre = m->geometry();
  const bool defile = m->style()->styleHint(QStyle::SH_Menu_Scrollable, nullptr, m);
  if (!ecran.contains(cadre)) fautes << QStringLiteral("le menu dépasse l'écran");
  int colonne = -1;
  for (QAction* a : m->actions()) {
    if (!a->isVisible() || a->isSeparator()) continue;
    const QRect g = m->actionGeometry(a).translated(cadre.topLeft());
    if (colonne < 0) colonne = g.x();
    const QString nom = QStringLiteral("« ") + a->text() + QStringLiteral(" »");
    if (!defile && g.x() != colonne)
      fautes << nom + QStringLiteral(
                          " : dans une autre colonne, le menu ne tient pas en hauteur et ne défile pas");
    else if (!defile && !(ecran & cadre).contains(g.center()))
      fautes << nom + QStringLiteral(" : hors de l'écran");
  }
  return fautes;
}

// What a page shows over itself (menus, dialogs, sheets), checked then closed.
class Inspecteur {
 public:
  explicit Inspecteur(QString page) : _page(std::move(page)) {
    QObject::connect(&_minuterie, &QTimer::timeout, [this] { inspecter(); });
    _minuterie.start(10);
  }
  void inspecter() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible()) continue;
      if (auto* m = qobject_cast<QMenu*>(w)) {
        for (const QString& f : entreesHorsDePortee(m)) noter(nomDe(m), f);
        m->close();
      } else if (auto* d = qobject_cast<QDialog*>(w)) {
        const QRect ecran = d->screen()->availableGeometry();
        for (const QString& f : boutonsHorsDePortee(d, ecran.translated(-d->geometry().topLeft())))
          noter(nomDe(d), f);
        d->reject();
      }
    }
  }
  QStringList fautes() const { return _fautes; }

 private:
  void noter(const QString& ou, const QString& faute) {
    const QString ligne = _page + QStringLiteral(" > ") + ou + QStringLiteral(" : ") + faute;
    if (!_fautes.contains(ligne)) _fautes << ligne;
  }
  QString _page;
  QTimer _minuterie;
  QStringList _fautes;
};

// The buttons that open a menu: with one attached, or the "⋮" of a bar.
bool ouvreUnMenu(const QAbstractButton* b) {
  if (auto* t = qobject_cast<const QToolButton*>(b); t && t->menu()) return true;
  if (auto* p = qobject_cast<const QPushButton*>(b); p && p->menu()) return true;
  for (const QString& s : {b->objectName(), b->toolTip(), b->accessibleName()})
    if (s.contains(QLatin1String("menu"), Qt::CaseInsensitive)) return true;
  return b->text() == QStringLiteral("⋮");
}

class PagesAtteignables : public PagesSeules {
 protected:
  // In the parent, the test only starts its child.
  void SetUp() override {
    if (_ici) PagesSeules::SetUp();
  }
  void TearDown() override {
    if (_ici) PagesSeules::TearDown();
  }

  // Every item of the page `nom`, in a window the size of the screen, and of each menu it opens.
  QStringList fautesDe(const QString& nom) {
    Inspecteur inspecteur(nom);
    auto* nav = new Navigateur;
    nav->resize(kEcran);
    nav->show();
    QWidget* page = nav->push(nom);
    attendreCalme();
    const QRect zone(QPoint(0, 0), kEcran);
    QStringList fautes;
    for (const QString& f : boutonsHorsDePortee(page, zone)) fautes << nom + QStringLiteral(" : ") + f;
    if (!fautes.isEmpty()) capturerTelQuel(nav, QStringLiteral("hors_de_portee_") + nom);
    QList<QPointer<QAbstractButton>> menus;
    for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
      if (b->isVisible() && b->isEnabled() && ouvreUnMenu(b)) menus << b;
    for (const QPointer<QAbstractButton>& b : menus) {
      if (!b || nav->courant() != page) break;  // the page is gone: what is left is another page's
      QTimer::singleShot(0, [&inspecteur] { inspecteur.inspecter(); });  // a menu that waits in exec()
      if (auto* t = qobject_cast<QToolButton*>(b.data()); t && t->menu()) {
        t->showMenu();
      } else if (auto* p = qobject_cast<QPushButton*>(b.data()); p && p->menu()) {
        p->showMenu();
      } else {
        b->click();
      }
      attendreCalme();
      inspecteur.inspecter();
    }
    inspecteur.inspecter();
    delete nav;
    DashboardController::instance().onClose();
    attendreCalme();
    return fautes + inspecteur.fautes();
  }

  const bool _ici = surEcranPortable();
};

// The walk's own check: a drawer taller than the window loses its last buttons unless it scrolls, and a
// menu taller than the screen loses its entries to other columns unless it scrolls.
TEST_F(PagesAtteignables, UnTiroirOuUnMenuTropHautSansDefilementEstSignale) {
  if (!_ici) return relancerSurEcranPortable();
  const auto tiroir = [](QWidget* parent) {
    auto* t = new QWidget(parent);
    auto* l = new QVBoxLayout(t);
    for (int i = 1; i <= 20; ++i) {
      auto* b = new QPushButton(QStringLiteral("Entrée %1").arg(i), t);
      b->setObjectName(QStringLiteral("entree%1").arg(i));
      b->setFixedHeight(60);
      l->addWidget(b);
    }
    return t;
  };
  {
    QWidget fenetre;
    fenetre.resize(kEcran);
    auto* l = new QVBoxLayout(&fenetre);
    l->addWidget(tiroir(&fenetre));
    fenetre.show();
    epuiserEvenements();
    const QStringList fautes = boutonsHorsDePortee(&fenetre, QRect(QPoint(0, 0), kEcran));
    EXPECT_FALSE(fautes.isEmpty());
    EXPECT_TRUE(fautes.join(QLatin1Char('\n')).contains(QLatin1String("entree20")));
    EXPECT_FALSE(fautes.join(QLatin1Char('\n')).contains(QLatin1String("entree1 ")));
  }
  {
    QWidget fenetre;
    fenetre.resize(kEcran);
    auto* zone = defilement::zone(&fenetre);
    zone->setWidget(tiroir(zone));
    (new QVBoxLayout(&fenetre))->addWidget(zone);
    fenetre.show();
    epuiserEvenements();
    EXPECT_EQ(boutonsHorsDePortee(&fenetre, QRect(QPoint(0, 0), kEcran)), QStringList());
    // A bar turned off leaves the content where it is.
    zone->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    epuiserEvenements();
    EXPECT_FALSE(boutonsHorsDePortee(&fenetre, QRect(QPoint(0, 0), kEcran)).isEmpty());
  }
  for (const bool defilant : {false, true}) {
    SCOPED_TRACE(defilant ? "défilant" : "laissé à Qt");
    QWidget fenetre;
    fenetre.resize(kEcran);
    fenetre.show();
    QMenu m(&fenetre);
    if (defilant) defilement::menu(&m, &fenetre);
    for (int i = 1; i <= 60; ++i) m.addAction(QStringLiteral("Entrée %1").arg(i));
    m.popup(QPoint(kEcran.width() - 300, 40));
    epuiserEvenements();
    ASSERT_TRUE(m.isVisible());
    const QStringList fautes = entreesHorsDePortee(&m);
    EXPECT_EQ(fautes.isEmpty(), defilant) << fautes.join(QLatin1Char('\n')).toStdString();
    if (defilant) {
      EXPECT_LE(m.height(), kEcran.height() - 24);
    }
    m.close();
  }
}

// Every page registered, in a window the size of a 1366 x 768 laptop: each of its buttons, each entry of
// the menus its buttons open and each button of the sheets they open can be brought under the pointer.
TEST_F(PagesAtteignables, ChaqueEntreeDeChaquePageEstAtteignable) {
  if (!_ici) return relancerSurEcranPortable();
  QStringList noms = Pages::noms();
  ASSERT_GT(noms.size(), 100);
  for (const char* ailleurs :
       {// A web page torn down in this process aborts it under the address sanitizer; its frame is
        // the web's.
        "CustomWebView", "MyInAppWebView", "_VueWeb", "_EcranWeb",
        // A panel of the shop's home, laid out there in its scrolling body, never opened alone.
        "DashboardVentesAnalytics"}) {
    EXPECT_TRUE(noms.removeOne(QString::fromLatin1(ailleurs))) << ailleurs << " n'est plus une page";
  }
  QStringList fautes;
  for (const QString& nom : noms) {
    qInfo().noquote() << "[PagesAtteignables]" << nom;
    fautes << fautesDe(nom);
  }
  EXPECT_TRUE(fautes.isEmpty()) << fautes.join(QLatin1Char('\n')).toStdString();
}

// The long home menus at their longest (an administrator's), in both themes: one column no taller than
// the window, which the wheel scrolls down to its last entry.
TEST_F(PagesAtteignables, LesLongsMenusDesAccueilsDefilentJusquALeurFin) {
  if (!_ici) return relancerSurEcranPortable();
  for (const char* nom :
       {"DashboardPage", "DashboardServiceAbonnement", "DashboardTaxesScreen", "HotelDashboard"}) {
    for (const bool sombre : {false, true}) {
      SCOPED_TRACE(std::string(nom) + (sombre ? " sombre" : " clair"));
      theme::appliquer(sombre);
      auto* nav = new Navigateur;
      nav->resize(kEcran);
      nav->show();
      QWidget* page = nav->push(QString::fromLatin1(nom));
      attendreCalme();
      QAbstractButton* bouton = nullptr;
      for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
        if (!bouton && b->isVisible() && ouvreUnMenu(b)) bouton = b;
      ASSERT_NE(bouton, nullptr);
      bouton->click();
      QMenu* m = nullptr;
      ASSERT_TRUE(attendreQue([&] {
        m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return m && m->isVisible();
      }));
      EXPECT_LE(m->height(), kEcran.height() - 24);
      EXPECT_EQ(entreesHorsDePortee(m), QStringList());
      capturerImage([&] { return imageAvec(nav, m); }, QStringLiteral("menu_") + QString::fromLatin1(nom));
      QAction* fin = m->actions().constLast();
      EXPECT_EQ(fin->text(), QStringLiteral("Déconnexion"));
      const auto enVue = [&] { return m->rect().contains(m->actionGeometry(fin)); };
      EXPECT_FALSE(enVue());
      for (int i = 0; i < 80 && !enVue(); ++i) {
        const QPointF centre = QRectF(m->rect()).center();
        QWheelEvent roue(centre, m->mapToGlobal(centre), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(m, &roue);
      }
      EXPECT_TRUE(enVue());
      m->close();
      delete nav;
      DashboardController::instance().onClose();
      attendreCalme();
    }
  }
  theme::appliquer(false);
}

}  // namespace
