#include "clients/feuille_rapport_ventes.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "clients/carte_vente.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/montants.h"
#include "core/nombres_recus.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "ui/bouton.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"

namespace feuilleRapportVentes {

QCoro::Task<> ouvrir(QDialog* feuille, std::function<QCoro::Task<>()> init, QString nomTache) {
  feuille->open();
  lancerTache(init(), nomTache);
  co_await dialogueDate::attendreOuvert(feuille);
}

QVBoxLayout* preparer(QDialog* feuille) {
  feuille->setAttribute(Qt::WA_DeleteOnClose);
  feuille->setAttribute(Qt::WA_StyledBackground);
  feuille->setProperty("role", "feuille");
  feuille->setModal(true);
  auto* racine = disposition::colonne(feuille, {20, 8, 20, 16}, 10);
  auto* poignee = new QLabel(feuille);
  poignee->setProperty("role", "poignee");
  poignee->setFixedSize(44, 5);
  racine->addWidget(poignee, 0, Qt::AlignHCenter);
  return racine;
}

QLabel* entete(QDialog* feuille, QVBoxLayout* racine, QWidget* icone, const QString& titre) {
  auto* ligne = new QHBoxLayout;
  ligne->addWidget(icone);
  auto* t = libelle::simple(titre, feuille, "titre");
  ligne->addWidget(t, 1);
  auto* fermer = bouton::simple(QStringLiteral("✕"), feuille, "discret", QStringLiteral("fermer"));
  fermer->setAccessibleName(QStringLiteral("Fermer"));
  QObject::connect(fermer, &QPushButton::clicked, feuille, &QDialog::close);
  ligne->addWidget(fermer);
  racine->addLayout(ligne);
  return t;
}

std::pair<QPushButton*, QPushButton*> dates(QDialog* feuille, QVBoxLayout* racine,
                                            std::function<QDate(bool)> jour,
                                            std::function<void(bool, QDate)> choisi) {
  auto* ligne = new QHBoxLayout;
  const auto bouton = [&](const QString& nom, bool debut) {
    auto* b = new QPushButton(feuille);
    b->setObjectName(nom);
    b->setProperty("role", "secondaire");
    b->setMinimumHeight(46);
    QObject::connect(b, &QPushButton::clicked, feuille, [feuille, debut, jour, choisi] {
      lancerTache(
          [](QPointer<QDialog> self, bool debut, QDate initiale,
             std::function<void(bool, QDate)> choisi) -> QCoro::Task<> {
            const auto j =
                co_await dialogueDate::choisir(self, debut ? QStringLiteral("Du") : QStringLiteral("Au"),
                                               initiale, QDate(2020, 1, 1), QDate(2100, 1, 1));
            if (self && j) choisi(debut, *j);
          }(feuille, debut, jour(debut), choisi),
          QStringLiteral("Choix de date"));
    });
    ligne->addWidget(b);
    return b;
  };
  QPushButton* du = bouton(QStringLiteral("du"), true);
  QPushButton* au = bouton(QStringLiteral("au"), false);
  racine->addLayout(ligne);
  return {du, au};
}

void choisir(QDate& debut, QDate& fin, bool estDebut, const QDate& jour) {
  if (estDebut) {
    debut = jour;
    if (debut > fin) fin = jour;
  } else {
    fin = jour;
    if (fin < debut) debut = jour;
  }
}

QListView* liste(QDialog* feuille, const QString& nom) {
  auto* vue = new QListView(feuille);
  vue->setObjectName(nom);
  vue->setProperty("role", "transparent");
  vue->setFrameShape(QFrame::NoFrame);
  vue->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  vue->setSelectionMode(QAbstractItemView::SingleSelection);
  return vue;
}

QVariant carte(const Row& r, int role, const QString& deviseDefaut, double (*nombre)(const QVariant&)) {
  const auto n = [&r, nombre](const char* c) {
    return montants::formatFr(nombre(r.value(QString::fromLatin1(c))));
  };
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return enTexte::champ(r, "produit");
    case CarteVente::TotalRole: {
      const QString dv = enTexte::champ(r, "devise");
      return n("total_pv") + QLatin1Char(' ') + (dv.trimmed().isEmpty() ? deviseDefaut : dv);
    }
    case CarteVente::DetailRole:
      return QStringLiteral("Qté: ") + n("qte") + QStringLiteral("   •   PV: ") + n("pv") +
             QStringLiteral("   •   Remise: ") + n("remise");
    case CarteVente::DateRole: {
      const QDate jour = QDate::fromString(enTexte::champ(r, "date_operation").left(10), Qt::ISODate);
      return jour.isValid() ? jour.toString(formatsDate::kJour) : QString();
    }
    default:
      return {};
  }
}

void placer(QDialog* feuille, QWidget* ecran) {
  QWidget* fen = ecran->window();
  if (!fen) return;
  const int largeur = std::min(fen->width(), 640);
  feuille->setFixedSize(largeur, fen->height() * 92 / 100);
  feuille->move(fen->mapToGlobal(QPoint((fen->width() - largeur) / 2, fen->height() - feuille->height())));
}

Rows lignesReponse(ReponseServeur rep, const QStringList& nombres) {
  if (!rep.lireJson()) throw ErreurMeruva(rep.texteEchec());
  if (!serveur::status(rep.json)) {
    const QString m = serveur::message(rep.json);
    throw ErreurMeruva(m.isEmpty() ? QStringLiteral("Erreur requête") : m);
  }
  Rows rows;
  for (const QJsonValue& v : serveur::data(rep.json).toArray()) {
    Row l = v.toObject().toVariantMap();
    nombresRecus::exigerLigne(l, nombres);
    rows.append(l);
  }
  return rows;
}
}  // namespace feuilleRapportVentes
