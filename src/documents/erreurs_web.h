#pragma once

#include <QString>
#include <optional>

#include "documents/icones_documents.h"

// The rules of the embedded web pages that do not need the engine: the title shown in the bar and
// the error page chosen for a status or a network failure.
namespace pagesWeb {
// "Navigation web" for a blank title or one that is an address.
QString titreAffiche(const QString& titre);

struct ErreurPage {
  IconeDocument icone;
  QString titre;
  QString message;
  bool operator==(const ErreurPage&) const = default;
};
// Nothing below 400.
std::optional<ErreurPage> erreurHttp(int status);

enum class Panne { pasDeConnexion, delai, hoteIntrouvable, connexionImpossible, autre };
ErreurPage erreurChargement(Panne panne, const QString& description);
// The engine's network error codes (negative or not) on the four failures named above.
Panne panneDuMoteur(int code);

inline const QString kTitreErreurDefaut = QStringLiteral("Erreur de chargement");
inline const QString kMessageErreurDefaut =
    QStringLiteral("Une erreur s'est produite lors du chargement de la page.");
}  // namespace pagesWeb
