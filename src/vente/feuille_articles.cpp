#include "vente/feuille_articles.h"

#include <qcoro/qcorosignal.h>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "auth/admin_guard.h"
#include "core/montants.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/surface.h"
#include "ui/voile.h"
#include "vente/panier_ventes.h"

namespace feuilleArticles {

QList<QPair<QString, double>> totauxParDevise(const Rows& lignes,
                                              const std::function<double(const Row&)>& total) {
  QList<QPair<QString, double>> totaux;
  for (const Row& l : lignes) {
    const QString d = l.value(QStringLiteral("devise")).toString();
    auto it = std::find_if(totaux.begin(), totaux.end(), [&](const auto& p) { return p.first == d; });
    if (it == totaux.end())
      totaux.append({d, total(l)});
    else
      it->second += total(l);
  }
  return totaux;
}

Cadre cadre(QWidget* ecran, int lignes) {
  auto* feuille = new QDialog(ecran);
  feuille->setObjectName(QStringLiteral("feuilleArticles"));
  feuille->setAttribute(Qt::WA_DeleteOnClose);
  feuille->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  feuille->setProperty("role", "feuille");
  auto* l = disposition::colonne(feuille, {20, 14, 20, 16});
  auto* entete = new QHBoxLayout;
  auto* titre = libelle::simple(QStringLiteral("Liste des Articles"), feuille, "titre");
  entete->addWidget(titre, 1);
  auto* fermer =
      bouton::outil(QStringLiteral("✕"), QStringLiteral("Fermer"), feuille, QStringLiteral("fermerArticles"));
  QObject::connect(fermer, &QToolButton::clicked, feuille, &QDialog::close);
  entete->addWidget(fermer);
  l->addLayout(entete);

  auto* table = new QTableWidget(lignes, 5, feuille);
  table->setObjectName(QStringLiteral("tableArticles"));
  table->setHorizontalHeaderLabels({QStringLiteral(" "), QStringLiteral("Article"), QStringLiteral("Qté"),
                                    QStringLiteral("P.U"), QStringLiteral("Total")});
  table->verticalHeader()->hide();
  table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  return {feuille, l, table};
}

void lever(QDialog* feuille, int largeurMax) {
  const QWidget* fen = feuille->parentWidget()->window();
  const int largeur = std::min(fen->width(), largeurMax);
  feuille->resize(largeur, int(fen->height() * 0.8));
  feuille->move(fen->mapToGlobal(QPoint((fen->width() - largeur) / 2, fen->height() - feuille->height())));
  poserVoile(feuille);
  feuille->open();
}

QDialog* ouvrir(QWidget* ecran, const Rows& lignes, const Options& o) {
  const Cadre c = cadre(ecran, int(lignes.size()));
  QDialog* feuille = c.feuille;
  QVBoxLayout* l = c.colonne;
  QTableWidget* table = c.table;
  for (int i = 0; i < lignes.size(); ++i) {
    const Row& ligne = lignes[i];
    const QString id = ligne.value(QStringLiteral("id")).toString();
    auto* x = bouton::outil(QStringLiteral("🗑"), QStringLiteral("Supprimer"), table,
                            QStringLiteral("supprimerLigne_") + id, "icone");
    QObject::connect(x, &QToolButton::clicked, table, [f = o.supprimer, ligne] { f(ligne); });
    table->setCellWidget(i, 0, x);
    auto* article = bouton::simple(ligne.value(QStringLiteral("produit")).toString(), table, "lien",
                                   QStringLiteral("article_") + id);
    QObject::connect(article, &QPushButton::clicked, table, [f = o.toucherArticle, ligne] { f(ligne); });
    table->setCellWidget(i, 1, article);
    const QStringList cellules{
        montants::formatQuantiteFr(nombresVente::toDouble(ligne.value(QStringLiteral("qte")))),
        montants::formatFr(nombresVente::toDouble(ligne.value(QStringLiteral("pv")))),
        montants::formatFr(o.totalLigne(ligne))};
    for (int c = 0; c < 3; ++c) {
      auto* it = new QTableWidgetItem(cellules[c]);
      it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table->setItem(i, c + 2, it);
    }
  }
  table->resizeColumnsToContents();
  // Numbers 12 px apart at least.
  for (int c = 2; c < 5; ++c) table->setColumnWidth(c, table->columnWidth(c) + 12);
  table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  l->addWidget(table, 1);

  auto* pied = surface::cadre(feuille, "etat", QStringLiteral("piedArticles"));
  pied->setProperty("genre", "info");
  auto* lp = new QVBoxLayout(pied);
  auto totaux = totauxParDevise(lignes, o.totalLigne);
  if (totaux.isEmpty()) totaux.append({QString(), 0.0});
  for (int i = 0; i < totaux.size(); ++i) {
    const auto& [devise, total] = totaux[i];
    auto* ligne = new QWidget(pied);
    ligne->setObjectName(QStringLiteral("totalArticles_") +
                         (devise.isEmpty() ? QStringLiteral("aucune") : devise));
    auto* lh = disposition::ligne(ligne, {});
    auto* titreTotal = libelle::simple(i == 0 ? o.titreTotal : QString(), ligne, "etat-texte");
    QFont ft = titreTotal->font();
    ft.setBold(true);
    titreTotal->setFont(ft);
    lh->addWidget(titreTotal);
    lh->addStretch(1);
    auto* montant = libelle::simple(
        montants::formatFr(total) + (devise.isEmpty() ? QString() : QLatin1Char(' ') + devise), ligne,
        "etat-texte");
    montant->setObjectName(QStringLiteral("montantTotal"));
    montant->setFont(ft);
    lh->addWidget(montant);
    lp->addWidget(ligne);
  }
  l->addWidget(pied);

  clavier::retour(feuille);
  lever(feuille, 760);
  return feuille;
}

QCoro::Task<bool> confirmerSuppression(QWidget* parent, QString produit, NomsSuppression noms, bool aere) {
  QPointer<QDialog> dlg = new QDialog(parent);
  dlg->setObjectName(noms.dialogue);
  dlg->setWindowTitle(QStringLiteral("Confirmer suppression"));
  auto* l = new QVBoxLayout(dlg);
  if (aere) l->setContentsMargins(22, 18, 22, 18);
  l->addWidget(libelle::simple(QStringLiteral("Confirmer suppression"), dlg, "titre"));
  l->addWidget(libelle::simple(QStringLiteral("Supprimer \"") + produit + QStringLiteral("\" ?"), dlg));
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), dlg, "discret", noms.annuler);
  auto* supprimer = bouton::simple(QStringLiteral("Supprimer"), dlg, "danger", noms.supprimer);
  QObject::connect(annuler, &QPushButton::clicked, dlg, &QDialog::reject);
  QObject::connect(supprimer, &QPushButton::clicked, dlg, &QDialog::accept);
  boutons->addWidget(annuler);
  boutons->addWidget(supprimer);
  l->addLayout(boutons);
  clavier::retour(dlg);
  dlg->open();
  const int reponse = co_await qCoro(dlg.data(), &QDialog::finished);
  if (dlg) dlg->deleteLater();
  co_return reponse == QDialog::Accepted;
}

QCoro::Task<bool> accordSuppression(QWidget* ecran, Row ligne, NomsSuppression noms, bool aere) {
  QPointer<QWidget> garde(ecran);
  const bool autorise = co_await AdminGuard::autoriser(ecran, QStringLiteral("retirer un article du panier"));
  if (!garde || !autorise) co_return false;
  const bool oui = co_await confirmerSuppression(ecran, ligne.value(QStringLiteral("produit")).toString(),
                                                 std::move(noms), aere);
  co_return garde&& oui;
}
}  // namespace feuilleArticles
