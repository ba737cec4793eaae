#include "guide/fiche_aide.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/clavier.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace {

QLabel* texteFicheAide(const QString& texte, QWidget* parent, const char* role = nullptr) {
  auto* l = new QLabel(texte, parent);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  if (role) l->setProperty("role", role);
  return l;
}

QIcon ampouleFicheAide() {
  QPixmap p(32, 32);
  p.fill(Qt::transparent);
  QPainter peintre(&p);
  QFont f = peintre.font();
  f.setPixelSize(24);
  peintre.setFont(f);
  peintre.drawText(p.rect(), Qt::AlignCenter, QStringLiteral("💡"));
  return QIcon(p);
}

// The drag handle: moving it changes the sheet's height within its bounds.
class PoigneeFicheAide : public QLabel {
 public:
  explicit PoigneeFicheAide(QDialog* feuille) : QLabel(feuille), _feuille(feuille) {
    setObjectName(QStringLiteral("poigneeFicheAide"));
    setProperty("role", "poignee");
    setFixedSize(48, 5);
    setCursor(Qt::SizeVerCursor);
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override { _yDepart = e->globalPosition().y(); }
  void mouseMoveEvent(QMouseEvent* e) override {
    QWidget* fenetre = _feuille->parentWidget() ? _feuille->parentWidget()->window() : nullptr;
    if (!fenetre) return;
    const int hauteurFenetre = fenetre->height();
    const int dy = int(e->globalPosition().y() - _yDepart);
    _yDepart = e->globalPosition().y();
    const int h = std::clamp(_feuille->height() - dy, int(hauteurFenetre * 0.40), int(hauteurFenetre * 0.95));
    const QPoint basGauche = fenetre->mapToGlobal(QPoint(0, hauteurFenetre));
    _feuille->setGeometry(_feuille->x(), basGauche.y() - h, _feuille->width(), h);
  }

 private:
  QDialog* _feuille;
  double _yDepart = 0;
};

void sectionFicheAide(QVBoxLayout* l, QWidget* parent, const QString& titre) {
  auto* t = texteFicheAide(titre, parent, "sous-titre");
  l->addSpacing(8);
  l->addWidget(t);
}

}  // namespace

QDialog* afficherCommentCaMarche(QWidget* parent, const FicheAide& fiche) {
  auto* feuille = new QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog);
  feuille->setObjectName(QStringLiteral("ficheAide"));
  feuille->setAttribute(Qt::WA_DeleteOnClose);
  feuille->setAttribute(Qt::WA_StyledBackground);
  feuille->setProperty("role", "feuille");
  feuille->setWindowTitle(QStringLiteral("Comment ça marche"));

  auto* racine = new QVBoxLayout(feuille);
  racine->setContentsMargins(0, 8, 0, 16);
  racine->addWidget(new PoigneeFicheAide(feuille), 0, Qt::AlignHCenter);

  auto* defilement = new QScrollArea(feuille);
  defilement->setWidgetResizable(true);
  defilement->setFrameShape(QFrame::NoFrame);
  auto* contenu = new QWidget(defilement);
  contenu->setProperty("role", "transparent");
  auto* l = new QVBoxLayout(contenu);
  l->setContentsMargins(24, 8, 24, 8);
  l->setSpacing(6);

  auto* entete = texteFicheAide(QStringLiteral("💡 Comment ça marche"), contenu, "accent");
  l->addWidget(entete);
  auto* titre = texteFicheAide(fiche.titre, contenu, "titre");
  titre->setObjectName(QStringLiteral("titreFicheAide"));
  l->addWidget(titre);

  sectionFicheAide(l, contenu, QStringLiteral("À quoi ça sert"));
  l->addWidget(texteFicheAide(fiche.objectif, contenu));
  sectionFicheAide(l, contenu, QStringLiteral("Cas pratique"));
  auto* exemple = texteFicheAide(fiche.exemple, contenu, "encadre");
  l->addWidget(exemple);
  sectionFicheAide(l, contenu, QStringLiteral("Comment faire"));
  for (int i = 0; i < fiche.etapes.size(); ++i)
    l->addWidget(texteFicheAide(QString::number(i + 1) + QStringLiteral(". ") + fiche.etapes[i], contenu));
  if (!fiche.points.isEmpty()) {
    sectionFicheAide(l, contenu, QStringLiteral("À savoir"));
    for (const PointAide& p : fiche.points) {
      auto* t = texteFicheAide(p.titre, contenu);
      QFont f = t->font();
      f.setBold(true);
      t->setFont(f);
      l->addWidget(t);
      l->addWidget(texteFicheAide(p.texte, contenu, "discret"));
    }
  }
  if (!fiche.ouCaMene.trimmed().isEmpty()) {
    sectionFicheAide(l, contenu, QStringLiteral("Où ça vous mène"));
    l->addWidget(texteFicheAide(fiche.ouCaMene, contenu));
  }
  l->addStretch();
  defilement->setWidget(contenu);
  racine->addWidget(defilement, 1);

  auto* compris = new QPushButton(QStringLiteral("J'ai compris"), feuille);
  compris->setObjectName(QStringLiteral("compris"));
  compris->setProperty("role", "primaire");
  QObject::connect(compris, &QPushButton::clicked, feuille, &QDialog::accept);
  auto* bas = new QHBoxLayout;
  bas->setContentsMargins(24, 8, 24, 0);
  bas->addWidget(compris);
  racine->addLayout(bas);

  clavier::actionPrincipale(feuille, compris);
  clavier::retour(feuille);
  clavier::premierFocus(feuille, compris);

  if (QWidget* fenetre = parent ? parent->window() : nullptr) {
    const int h = fenetre->height() * 3 / 4;
    const int w = std::min(fenetre->width(), 760);
    const QPoint origine = fenetre->mapToGlobal(QPoint((fenetre->width() - w) / 2, fenetre->height() - h));
    feuille->setGeometry(QRect(origine, QSize(w, h)));
  }
  poserVoile(feuille);
  feuille->open();
  return feuille;
}

QAction* itemCommentCaMarche(QMenu* menu) {
  QAction* a = menu->addAction(ampouleFicheAide(), QStringLiteral("Comment ça marche"));
  a->setObjectName(QStringLiteral("commentCaMarche"));
  a->setData(QString::fromLatin1(kValeurCommentCaMarche));
  return a;
}

QColor bleuMeruva() { return theme::estSombre() ? QColor(0x8A, 0xB4, 0xF8) : QColor(0x00, 0x20, 0x60); }
