#pragma once

namespace zorbe::standin {

class StandinHandlers;

// Each adds one family of endpoints (and the tables they keep) to the service's handlers.
void addAccountHandlers(StandinHandlers& handlers);
void addContentHandlers(StandinHandlers& handlers);
void addNoticeHandlers(StandinHandlers& handlers);
void addPhotoUploadHandlers(StandinHandlers& handlers);
void addPushHandlers(StandinHandlers& handlers);

}  // namespace zorbe::standin
