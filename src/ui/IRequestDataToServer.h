#pragma once
// A list window's data source: asked for its rows each time the window opens.

class IRequestDataToServer {
  public:
    virtual ~IRequestDataToServer() = default;
    virtual void RequestDataToServer() = 0;
};
