// Built-in players for headless runs and demos (--autoplay). They act only through the input a
// person has: touches and drags in screen pixels. They watch the trace to know what the game shows.
//   tap    touches to start, waits for the second truck, touches again
//   sweep  the same, and drags the truck or its arrow from side to side while it shoots
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

class Autoplay {
public:
    virtual ~Autoplay() = default;
    virtual void OnTrace(const nlohmann::json& event) = 0;
    virtual void Frame(double gameTime) = 0;  // queues this frame's input
    static std::unique_ptr<Autoplay> Make(const std::string& policy);  // null for an unknown name
};
