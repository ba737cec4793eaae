#include "guide/aide_flottant.h"

#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/clavier.h"
#include "ui/navigateur.h"
#include "ui/theme_provider.h"
#include "ui/voile.h"

namespace {
QWidget* ongletTexteAide(const QString& texte, const QString& nom) {
  auto* w = new QWidget;
  w->setObjectName(nom);
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(24, 24, 24, 24);
  auto* t = new QLabel(texte);
  t->setTextFormat(Qt::PlainText);
  t->setWordWrap(true);
  t->setAlignment(Qt::AlignCenter);
  t->setProperty("role", "discret");
  l->addStretch();
  l->addWidget(t);
  l->addStretch();
  return w;
}

QWidget* ongletAProposAide(QDialog* feuille) {
  auto* w = new QWidget;
  w->setObjectName(QStringLiteral("ongletAPropos"));
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(24, 24, 24, 24);
  l->setSpacing(16);
  auto* texte =
      new QLabel(QStringLiteral("Meruva — gestion commerciale.\nConnectez-vous avec l'e-mail et le mot "
                                "de passe de votre compte, ou créez un compte pour votre entreprise."));
  texte->setWordWrap(true);
  l->addWidget(texte);
  auto* theme = new QPushButton(ThemeProvider::instance() && ThemeProvider::instance()->isDarkMode()
                                    ? QStringLiteral("Thème clair")
                                    : QStringLiteral("Thème sombre"));
  theme->setObjectName(QStringLiteral("boutonTheme"));
  theme->setAutoDefault(false);
  QObject::connect(theme, &QPushButton::clicked, feuille, [feuille] {
    if (ThemeProvider::instance()) ThemeProvider::instance()->toggleTheme();
    feuille->accept();
  });
  l->addWidget(theme, 0, Qt::AlignLeft);
  l->addStretch();
  return w;
}
}  // namespace

QDialog* showAideSheet(QWidget* page) {
  auto* feuille = new QDialog(page, Qt::FramelessWindowHint | Qt::Dialog);
  feuille->setObjectName(QStringLiteral("feuilleAide"));
  feuille->setAttribute(Qt::WA_DeleteOnClose);
  feuille->setAttribute(Qt::WA_StyledBackground);
  feuille->setProperty("role", "feuille");
  feuille->setWindowTitle(QStringLiteral("Aide & à propos"));
  auto* racine = new QVBoxLayout(feuille);
  racine->setContentsMargins(0, 8, 0, 8);

  auto* haut = new QHBoxLayout;
  haut->setContentsMargins(16, 0, 8, 0);
  auto* titre = new QLabel(QStringLiteral("Aide & à propos"));
  titre->setProperty("role", "sous-titre");
  haut->addWidget(titre, 1);
  auto* fermer = new QPushButton(QStringLiteral("Fermer"));
  fermer->setObjectName(QStringLiteral("fermerAide"));
  fermer->setProperty("role", "discret");
  fermer->setAutoDefault(false);
  QObject::connect(fermer, &QPushButton::clicked, feuille, &QDialog::reject);
  haut->addWidget(fermer);
  racine->addLayout(haut);

  auto* onglets = new QTabWidget(feuille);
  onglets->setObjectName(QStringLiteral("ongletsAide"));
  onglets->setDocumentMode(true);
  onglets->addTab(ongletAProposAide(feuille), QStringLiteral("À propos"));
  QWidget* parent =
      Pages::existe(QStringLiteral("_ParentTabView"))
          ? Pages::creer(QStringLiteral("_ParentTabView"))
          : ongletTexteAide(QStringLiteral("Espace Parent indisponible."), QStringLiteral("_ParentTabView"));
  onglets->addTab(parent, QStringLiteral("Espace Parent"));
  const QString bientot = QStringLiteral("Cette rubrique arrive avec le centre d'aide.");
  onglets->addTab(ongletTexteAide(bientot, QStringLiteral("ongletOutils")), QStringLiteral("Outils"));
  onglets->addTab(ongletTexteAide(bientot, QStringLiteral("ongletTutoriel")), QStringLiteral("Tutoriel"));
  onglets->addTab(ongletTexteAide(bientot, QStringLiteral("ongletEquipe")), QStringLiteral("Notre équipe"));
  racine->addWidget(onglets, 1);

  // Enter runs the parents' tab's own button there, and closes the sheet elsewhere.
  clavier::actionPrincipale(feuille, [feuille, onglets, parent] {
    if (onglets->currentWidget() == parent) {
      if (auto* b = parent->findChild<QPushButton*>(QStringLiteral("voirEnfants")); b && b->isEnabled())
        b->click();
      return;
    }
    feuille->accept();
  });
  clavier::retour(feuille);
  if (auto* theme = feuille->findChild<QPushButton*>(QStringLiteral("boutonTheme")))
    clavier::premierFocus(feuille, theme);
  if (QWidget* fenetre = page ? page->window() : nullptr) {
    const int h = fenetre->height() * 86 / 100;
    const int w = std::min(fenetre->width(), 760);
    const QPoint origine = fenetre->mapToGlobal(QPoint((fenetre->width() - w) / 2, fenetre->height() - h));
    feuille->setGeometry(QRect(origine, QSize(w, h)));
  }
  poserVoile(feuille);
  feuille->open();
  return feuille;
}

AideFab::AideFab(QWidget* page) : QToolButton(page) {
  setObjectName(QStringLiteral("boutonAide"));
  setText(QStringLiteral("?"));
  setToolTip(QStringLiteral("Aide & à propos"));
  setAccessibleName(QStringLiteral("Aide & à propos"));
  setFixedSize(44, 44);
  setCursor(Qt::PointingHandCursor);
  setProperty("role", "aide");
  page->installEventFilter(this);
  connect(this, &QToolButton::clicked, this, [page] { showAideSheet(page); });
  placer();
}

bool AideFab::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::Resize || e->type() == QEvent::Show) placer();
  return QToolButton::eventFilter(o, e);
}

void AideFab::placer() {
  if (QWidget* p = parentWidget()) {
    move(p->width() - width() - 16, p->height() - height() - 16);
    raise();
  }
}
