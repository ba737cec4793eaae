#include "guide/aide_flottant.h"

#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "guide/guide_meruva_vue.h"
#include "guide/guide_widgets.h"
#include "guide/notre_equipe.h"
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
// One tool: the sheet closes, then the tool opens over the sign-in page.
QPushButton* tuileOutilAide(QDialog* feuille, QWidget* page, const char* ecran, const QString& titre,
                            const QString& texte) {
  auto* b = new QPushButton(titre + QLatin1Char('\n') + texte);
  b->setObjectName(QStringLiteral("outil_") + QString::fromLatin1(ecran));
  b->setAutoDefault(false);
  b->setCursor(Qt::PointingHandCursor);
  b->setMinimumHeight(64);
  b->setStyleSheet(
      QStringLiteral("QPushButton { text-align: left; padding: 12px 14px; border-radius: 14px; "
                     "border: 1px solid rgba(0, 32, 96, 64); background: rgba(0, 32, 96, 15); }"));
  QPointer<QWidget> garde(page);
  const QString nom = QString::fromLatin1(ecran);
  QObject::connect(b, &QPushButton::clicked, feuille, [feuille, garde, nom] {
    feuille->accept();
    if (Navigateur* nav = garde ? Navigateur::de(garde) : nullptr) nav->push(nom, {});
  });
  return b;
}

QWidget* ongletOutilsAide(QDialog* feuille, QWidget* page) {
  auto* w = new QWidget;
  w->setObjectName(QStringLiteral("_OutilsTabView"));
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(18, 18, 18, 24);
  l->setSpacing(12);
  auto* titre = texteGuide(w, QStringLiteral("Outils MERUVA"), 18, true);
  titre->setStyleSheet(QStringLiteral("color: %1;").arg(bleuIconeGuide().name()));
  l->addWidget(titre);
  l->addWidget(
      texteGuide(w, QStringLiteral("Des utilitaires pratiques, directement dans l'application."), 13));
  l->addSpacing(4);
  l->addWidget(tuileOutilAide(
      feuille, page, "CallivaScreen", QStringLiteral("Calliva"),
      QStringLiteral("Modifier un document : ajouter des mentions, signer et exporter en PDF.")));
  l->addWidget(
      tuileOutilAide(feuille, page, "PrinterServicesScreen", QStringLiteral("MERUVA Printer Services"),
                     QStringLiteral("Connecter et tester une imprimante — ticket, facture A4, étiquette. "
                                    "Aucun compte requis.")));
  l->addWidget(
      tuileOutilAide(feuille, page, "BrivexBareCodeScreen", QStringLiteral("BrivexBareCode"),
                     QStringLiteral("Créer des codes-barres et des QR pour vos produits, puis imprimer leurs "
                                    "étiquettes. Aucun compte requis.")));
  l->addStretch(1);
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
  onglets->addTab(ongletOutilsAide(feuille, page), QStringLiteral("Outils"));
  auto* tutoriel = new GuideMeruvaVue(QString());
  onglets->addTab(tutoriel, QStringLiteral("Tutoriel"));
  onglets->addTab(new NotreEquipeVue(QStringLiteral("groupe-vorsa"), kBleuGuide),
                  QStringLiteral("Notre équipe"));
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
