#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

#include "core/serveur_client.h"
#include "ui/cadre_registre.h"
#include "ui/declarations_widgets.h"

class Executor;
class QJsonArray;

// What the subscriptions' formulas and services registers build alike.
namespace registreAbonnements {
// The bar of a register opened from the home's menu: back replaces the home, the title over a line
// of its own (`ligne`, named `nomLigne`), and a "⋮" menu named `nomMenu` that imports and exports
// `pluriel`, built anew at each click.
QFrame* barre(QWidget* ecran, const QString& titre, QSize logo, const QString& texteLigne,
              const QString& nomLigne, QLabel** ligne, const QString& nomMenu, const QString& pluriel,
              std::function<void()> importer, std::function<void()> exporter);
// The card list over the notice `nom` shown when there are none: an optional large `icone`, then
// `texte` (its label in `message`).
cadreRegistre::Liste liste(QWidget* ecran, const QString& nom, const QString& texte,
                           QLabel** message = nullptr, const QString& icone = {});

// The frame of a subscriber's sheet: named `nom`, `titre` as its window's title and at its head
// (broken over lines when `coupe`), `minimum` wide at least; over a parent `taille` wide, as high
// as `dixiemes` tenths of the parent but never less than `taille`'s height.
QVBoxLayout* feuille(QDialog* f, QWidget* parent, const QString& nom, const QString& titre, int minimum,
                     QSize taille, int dixiemes, bool coupe);
struct ListeFeuille {
  QVBoxLayout* cartes;
  QLabel* vide;
  QPushButton* fermer;
};
// The sheet's scrolled cards (`nomListe`) over the notice `vide` (`nomVide`), then its "Fermer"
// button (`nomFermer`) at the right.
ListeFeuille listeFeuille(QDialog* f, QVBoxLayout* colonne, const QString& nomListe, const QString& vide,
                          const QString& nomVide, const QString& nomFermer, bool coupe);

// The records of one register (`liste`: "formules", "prestations") fetched from the server's
// "recuperer_<liste>" route and merged locally.
struct Import {
  QString liste;
  QString cleSuccursale;  // the name the route gives the branch's id
  QString aucun;          // told when the answer holds none and no message
  // `depuis`: the push's acknowledgements when the request left (FusionRecue).
  std::function<void(Executor&, const QString& idm, const QString& idSuc, const QJsonArray&,
                     std::optional<quint64> depuis)>
      fusionner;
  std::function<QCoro::Task<>()> recharger;
  bool rechargerAvantAvis = false;  // the list read again before the success is told
};
// Posts `champs` to `chemin` and reads the JSON answer; a refusal, a server error or an answer that
// is no JSON is thrown, in French.
QCoro::Task<QJsonObject> envoyer(QString chemin, ChampsFormulaire champs, int delaiMs);

// Every failure is told over `ecran`; nothing is asked without the firm's and the branch's ids.
QCoro::Task<> importer(QWidget* ecran, Import import);
}  // namespace registreAbonnements
